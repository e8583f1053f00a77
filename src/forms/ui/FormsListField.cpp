/*
 * Holds one maker for the whole program, created on first use, and recognises list fields by
 * dynamic_cast, since FormsListField is no QObject.
 */
#include "forms/ui/FormsListField.h"

#include <utility>

namespace {

FormsListFieldMaker& maker() {
    static FormsListFieldMaker registered;
    return registered;
}

} // namespace

FormsListFieldMaker SetFormsListFieldMaker(FormsListFieldMaker next) {
    return std::exchange(maker(), std::move(next));
}

const FormsListFieldMaker& GetFormsListFieldMaker() {
    return maker();
}

FormsListField* FormsListFieldOf(QObject* widget) {
    return dynamic_cast<FormsListField*>(widget);
}
