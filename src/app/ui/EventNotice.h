#pragma once

// Two effects that lie over other windows without taking the focus: the event notice (large white text on
// a dark plate over a window, fading out in two seconds) and the window flip (one window turned about the
// vertical axis into another, as if the second were its back). Both run on animations whose clock tests
// may drive.

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QVariantMap>
#include <QWidget>

inline const QString kEventTextKey = QStringLiteral("kEventTextKey");
inline const QString kEventTargetWindow = QStringLiteral("kEventTargetWindow");

class TFEventWindowController : public QWidget {
    Q_OBJECT
public:
    // Shows a notice with the parameters' text over the target window (a QWidget* under
    // kEventTargetWindow), or centred on the screen without one; a notice still showing is reused.
    static TFEventWindowController* showEventWindow(const QVariantMap& params);
    static TFEventWindowController* current();

    const QString& textString() const { return text_; }
    // The plate behind the text: 1.1 times the text's size, centred.
    QRectF plateRect() const;
    QRectF textRect() const;
    double opacity() const { return opacity_; }
    QVariantAnimation* animation() const { return animation_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TFEventWindowController();
    void doAnimation();

    QString text_;
    double opacity_ = 1.0;
    QVariantAnimation* animation_ = nullptr;
};

class TFFlipWindowController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHalfMs = 600;
    static constexpr int kSlowHalfMs = 3000;
    static constexpr int kMargin = 40;

    // Turns `from` into `to`: `to` takes from's frame; with Shift held the turn runs slow. Answers the
    // running flip, or nullptr when the two cannot be flipped.
    static TFFlipWindowController* flipFrom(QWidget* from, QWidget* to, bool slow = false);

    bool slow() const { return slow_; }
    bool secondHalf() const { return second_; }
    double angle() const { return angle_; }
    double scale() const { return scale_; }
    QVariantAnimation* animation() const { return animation_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TFFlipWindowController(QWidget* from, QWidget* to, bool slow);
    void runHalf(bool second);
    void halfEnded();

    QPointer<QWidget> from_, to_;
    QPixmap fromPicture_, toPicture_;
    bool slow_ = false;
    bool second_ = false;
    double angle_ = 0, scale_ = 1;
    QVariantAnimation* animation_ = nullptr;
};

// An event notice: the desktop's notification (when the desktop has a notification service) titled
// "Tallyfold Message", and the notice window with the same parameters.
void ShowAlertWithParams(const QVariantMap& params);
