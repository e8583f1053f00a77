/*
 * Lets tests read what a control asked of its view, with no real widget behind it. While a factory
 * object lives it is the installed maker of form views: a request it accepts is logged next to a
 * plain pointer to the viewer handed out, and that viewer keeps what its setters receive in public
 * fields. Destroying the factory puts the earlier maker back.
 */
#pragma once

// A recording viewer of the simple controls: the fake viewer with the scroller, image and label
// requests kept, and a factory that, like the real one, makes no image view for a missing icon.

#include "FakeViewer.h"

#include "controls/FormControlViewer.h"
#include "forms/FormObj.h"
#include "printing/engine/DrawShapes.h"

class FakeControlViewer : public FakeViewer, public FormControlExtras {
public:
    // A control shows its string as its title.
    void setStringValue(const QString& s) override {
        FakeViewer::setStringValue(s);
        title_ = s;
    }
    double doubleValue() const override { return doubleValue_; }
    void setDoubleValue(double v) override { doubleValue_ = v; }
    double knobProportion() const override { return knob_; }
    void setKnobProportion(double p) override { knob_ = p; }
    void setImage(const QImage& image) override { image_ = image; }
    void setTextAlignment(Qt::Alignment a) override { alignment_ = a; }
    void setTextColor(const QColor& c) override { textColor_ = c; }
    void setBackgroundColor(const std::optional<QColor>& c) override { background_ = c; }
    void setTextFont(const QFont& f) override { font_ = f; }

    double doubleValue_ = 0;
    double knob_ = 0;
    QImage image_;
    Qt::Alignment alignment_ = {};
    QColor textColor_;
    std::optional<QColor> background_;
    QFont font_;
};

class FakeControlViewerFactory {
public:
    FakeControlViewerFactory() {
        previous_ = SetFormViewerFactory(
            [this](FormObj&, const FormViewerRequest& request, bool* adopted) -> std::unique_ptr<FormViewer> {
                // A refused request returns before either list grows, so made[i] is the viewer
                // built for requests[i].
                if (request.controlType == kControlImage && CQ_LoadIcon(int16_t(request.createParm)).isNull())
                    return nullptr;
                auto viewer = std::make_unique<FakeControlViewer>();
                viewer->frame_ = request.rect;
                made.push_back(viewer.get());
                requests.push_back(request);
                if (adopted)
                    *adopted = false;
                return viewer;
            });
    }
    ~FakeControlViewerFactory() { SetFormViewerFactory(previous_); }
    // The installed lambda holds this object's address, and a copy's destructor would put the
    // previous factory back while the original is still in use.
    FakeControlViewerFactory(const FakeControlViewerFactory&) = delete;
    FakeControlViewerFactory& operator=(const FakeControlViewerFactory&) = delete;

    // Not owned: the caller holds the unique_ptr, so an entry dangles once that viewer is
    // destroyed.
    std::vector<FakeControlViewer*> made;
    std::vector<FormViewerRequest> requests;

private:
    FormViewerFactory previous_;
};
