#pragma once

// The report center's carousel: the entries' preview images side by side, the selected one in the
// middle facing the user and the others turned away in perspective, with a slider under them. Arrow
// keys, clicks on a side image, the wheel and the slider move the selection; a double-click on the
// middle image reports it. The images come from a data source; an item without one is drawn as a blank
// page with its title. Also the title under the carousel, with a star left of it for a favourite.

#include <QImage>
#include <QPointer>
#include <QSlider>
#include <QWidget>

#include <functional>

class RCCarouselView : public QWidget {
    Q_OBJECT
public:
    struct DataSource {
        std::function<int()> count;
        // The item's image; a null image when it has none.
        std::function<QImage(int index)> image;
        // The text of an item without an image.
        std::function<QString(int index)> title;
    };

    explicit RCCarouselView(QWidget* parent = nullptr);

    void setDataSource(DataSource source);
    int numberOfItems() const { return count_; }
    int selectedIndex() const { return selected_; }
    // Moves the selection without telling anyone (the controller sets it from its own selection).
    void setSelectedIndex(int index);
    // Asks the data source again for the count and drops the cached images.
    void noteNumberOfItemsChanged();
    // The share of the height the middle image takes.
    double centerImagePercent() const { return centerPercent_; }
    void setCenterItemPercent(double percent);
    // The slider kept in step with the selection.
    QSlider* slider() const { return slider_; }
    void updateSliderWithValue(int value);
    // The frame the item is drawn in (for tests and hit tests); empty when it is not drawn.
    QRectF itemFrame(int index) const;

Q_SIGNALS:
    // The user moved the selection.
    void selectedIndexChanged(int index);
    void selectionDoubleClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void userSelect(int index);
    QImage imageAt(int index);
    QRectF imageArea() const;
    QTransform transformFor(int index, const QRectF& page) const;
    void drawItem(QPainter& p, int index);
    int itemAt(const QPointF& point) const;
    void layoutSlider();

    DataSource source_;
    int count_ = 0;
    int selected_ = 0;
    double centerPercent_ = 0.62;
    QSlider* slider_ = nullptr;
    QHash<int, QImage> cache_;
};

// The title under the carousel, centred, with the favourite star at its left.
class RCCoverFlowTitle : public QWidget {
    Q_OBJECT
public:
    explicit RCCoverFlowTitle(QWidget* parent = nullptr);
    void setTitle(const QString& title, bool favorite);
    const QString& title() const { return title_; }
    bool showsStar() const { return favorite_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    bool favorite_ = false;
};

// The report center's icons, drawn: the favourite star (off, on, either with its halo) and the delete
// mark of a memorized report.
namespace RCIcons {
enum class Kind { FavoriteInactive, FavoriteActive, Delete };
QImage icon(Kind kind, bool halo, int size = 16);
QImage noMatchFound(const QSize& size);
} // namespace RCIcons
