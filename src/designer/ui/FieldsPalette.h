#pragma once

// A template window's fields palette: six folding panes of field rows (the label, and switches that put
// the field on the page and on the entry screen), and the template's status-stamp choice with its preview
// switch. The window that owns it makes, shows, hides and closes it.

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QToolButton;
class QVBoxLayout;

namespace designer {

class DataField;
class DataFieldTextView;
class SKTDrawDocument;
class SKTDrawWindowController;

// A pane of the palette: a title that folds its body away, and the body of field rows over the shaded
// bands of the switches.
class InspectorPane : public QWidget {
    Q_OBJECT
public:
    explicit InspectorPane(const QString& title, QWidget* parent = nullptr);
    QWidget* body() const { return m_body; }
    QToolButton* titleButton() const { return m_title; }
    bool isExpanded() const;
    void setExpanded(bool on);
    // The body made as high as its rows need (20 points of margin under them).
    void resetForAddedContentHeight(double height);
    void setBands(const std::vector<QRectF>& bands);

private:
    void fitHeight();
    QToolButton* m_title;
    QWidget* m_body;
};

// One row: the label field and the print and screen switches of its field.
class DataFieldView : public QWidget {
    Q_OBJECT
public:
    DataFieldView(std::shared_ptr<DataField> field, bool statement, QWidget* parent);
    DataFieldTextView* textField() const { return m_text; }
    QCheckBox* printSwitch() const { return m_print; }
    QCheckBox* screenSwitch() const { return m_screen; }
    DataField* field() const { return m_field.get(); }
    // The switches and, unless the user is typing in it, the label follow the field.
    void refresh();

private:
    std::shared_ptr<DataField> m_field;
    DataFieldTextView* m_text;
    QCheckBox* m_print;
    QCheckBox* m_screen;
};

class DataFieldPaletteWindowController : public QWidget {
    Q_OBJECT
public:
    explicit DataFieldPaletteWindowController(SKTDrawWindowController* controller);
    ~DataFieldPaletteWindowController() override;
    // The location defaults, registered once.
    static void RegisterDefaults();

    void setCurrentDocument(SKTDrawDocument* document);
    SKTDrawDocument* currentDoc() const { return m_document; }
    SKTDrawWindowController* myMainWindowController() const { return m_controller; }
    void repopulate();
    void clearAllSections();
    void setAllPlaceholders();
    // The stamp choice and the preview switch follow the document.
    void refreshStatusStamp();
    void refreshStatusStampPreview();
    // Every row's switches and label follow its field (after an undo, a redo or a change on the page).
    void refreshRows();
    void hideWindow() { hide(); }
    void savePanelLocation();
    void restorePanelLocation();

    InspectorPane* pane(int index) const { return m_panes[size_t(index)]; }
    QButtonGroup* stampRadio() const { return m_stampRadio; }
    QCheckBox* stampPreviewButton() const { return m_stampPreview; }
    // The row of a field number; nullptr when none shows it.
    DataFieldView* rowOfField(int fieldNumber) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    double populateOneSection(int paneIndex, const std::vector<std::shared_ptr<DataField>>& fields);
    std::vector<std::shared_ptr<DataField>> getFieldsInSection(int section) const;
    QString locationKey() const;
    bool isStatement() const;
    void savePaneStates() const;
    void restorePaneStates();

    QPointer<SKTDrawWindowController> m_controller;
    SKTDrawDocument* m_document = nullptr;
    std::array<InspectorPane*, 6> m_panes{};
    std::vector<DataFieldView*> m_rows;
    QButtonGroup* m_stampRadio = nullptr;
    QCheckBox* m_stampPreview = nullptr;
    bool m_statement = false;
};

} // namespace designer
