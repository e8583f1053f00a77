#pragma once

// A recording viewer for form objects: it keeps what the object asked of its control, can type into
// its text, and a factory that hands each new one to the test.

#include "forms/FormViewer.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class FakeViewer : public FormViewer {
public:
    QRectF frame() const override { return frame_; }
    void setFrame(const QRectF& f) override { frame_ = f; }
    bool isHidden() const override { return hidden_; }
    void setHidden(bool h) override { hidden_ = h; }
    void setEnabled(bool e) override { enabled_ = e; }
    int intValue() const override { return value_; }
    void setIntValue(int v) override { value_ = v; }
    QString title() const override { return title_; }
    void setTitle(const QString& t) override { title_ = t; }
    void setStringValue(const QString& s) override {
        stringValue_ = s;
        state_.text = s;
    }
    void setKeyEquivalent(const QString& k) override { key_ = k; }
    QString keyEquivalent() const override { return key_; }
    void setNeedsDisplay() override { ++displays_; }
    bool canHighlight() const override { return canHighlight_; }
    void highlight(bool on) override { highlights_.push_back(on); }
    void setAccessibilityDescription(const QString& d) override { description_ = d; }
    FormTextState textState() const override { return state_; }
    void setTextState(const FormTextState& s) override { state_ = s; }
    void setEditable(bool e) override { editable_ = e; }
    void beep() override { ++beeps_; }

    QRectF frame_;
    bool hidden_ = false;
    bool enabled_ = true;
    bool editable_ = true;
    int value_ = 0;
    QString title_;
    QString stringValue_;
    QString key_;
    int displays_ = 0;
    int beeps_ = 0;
    bool canHighlight_ = true;
    std::vector<bool> highlights_;
    QString description_ = QStringLiteral("unset");
    FormTextState state_;
};

// Registers a factory of fake viewers while it lives; `made` lists them with their specs, `adopt` makes the
// next ones count as adopted.
class FakeViewerFactory {
public:
    FakeViewerFactory() {
        previous_ = SetFormViewerFactory([this](FormObj&, const FormViewerRequest& request, bool* adopted) {
            auto viewer = std::make_unique<FakeViewer>();
            viewer->frame_ = request.rect;
            made.push_back(viewer.get());
            specs.push_back(request);
            if (adopted)
                *adopted = adopt;
            return viewer;
        });
    }
    ~FakeViewerFactory() { SetFormViewerFactory(previous_); }
    FakeViewerFactory(const FakeViewerFactory&) = delete;
    FakeViewerFactory& operator=(const FakeViewerFactory&) = delete;

    std::vector<FakeViewer*> made;
    std::vector<FormViewerRequest> specs;
    bool adopt = false;

private:
    FormViewerFactory previous_;
};
