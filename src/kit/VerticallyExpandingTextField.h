#pragma once

// A text field that grows and shrinks a line at a time with its text, growing its superviews up to the
// window; views below it move with it, views above it stay. Posts "IFTextFieldDidExpandNotification"
// with the growth in points under "IFTextFieldNotificationFieldGrowthItem".

#include <QPlainTextEdit>

inline constexpr const char* kTextFieldDidExpandNotice = "IFTextFieldDidExpandNotification";
inline constexpr const char* kTextFieldGrowthKey = "IFTextFieldNotificationFieldGrowthItem";

class VerticallyExpandingTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit VerticallyExpandingTextField(QWidget* parent = nullptr);

    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool on);
    int collapsedHeight() const { return m_collapsedHeight; }
    void setCollapsedHeight(int h) { m_collapsedHeight = h; }
    bool superviewsExpandOnGrowth() const { return m_superviewsExpand; }
    void setSuperviewsExpandOnGrowth(bool on) { m_superviewsExpand = on; }
    // An empty value stands for the empty text.
    void setStringValue(const QString& text);

    void forceAutosize();

Q_SIGNALS:
    void didExpand(int growth);

protected:
    // The height the laid-out text uses.
    virtual int usedTextHeight() const;

private:
    void autosizeHeight();
    void autosizeSuperviewOfView(QWidget* view, int growth);

    int m_collapsedHeight = 0;
    bool m_collapsed = true;
    bool m_superviewsExpand = true;
    bool m_sizing = false;
};
