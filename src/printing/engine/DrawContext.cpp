#include "printing/engine/DrawContext.h"

#include <algorithm>
#include <vector>

namespace {

// Contexts in the order they were pushed. Held by value: a scope finds its own by its painter.
std::vector<DrawContext>& contexts() {
    static std::vector<DrawContext> stack;
    return stack;
}

} // namespace

DrawFocusScope::DrawFocusScope(QPainter& painter, const QObject* view) : painter_(&painter) {
    painter.save();
    contexts().push_back(DrawContext{&painter, view});
}

DrawFocusScope::~DrawFocusScope() {
    auto& stack = contexts();
    // Scopes end in reverse order; should one outlive a later one, only its own context goes.
    auto it = std::find_if(stack.rbegin(), stack.rend(),
                           [this](const DrawContext& c) { return c.painter == painter_; });
    if (it != stack.rend())
        stack.erase(std::next(it).base());
    painter_->restore();
}

DrawContext* CurrentDrawContext() {
    auto& stack = contexts();
    return stack.empty() ? nullptr : &stack.back();
}

bool isFocusedView(const QObject* view) {
    const DrawContext* top = CurrentDrawContext();
    return view && top && top->view == view;
}
