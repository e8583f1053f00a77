// Feeds arbitrary text to the search field's query builder: the text's words, the predicate built for every
// entity the search covers, bound to the current model and evaluated in memory over one fixed object of the
// entity. A predicate the builder makes always binds. The same bytes go to the reader of stored rules (a
// rule it takes writes back to the same text and evaluates over a hit) and to the reader of a recent
// search's archive.

#include "FuzzSupport.h"

#include "search/SavedSearches.h"
#include "search/SearchFetcher.h"
#include "search/SearchQuery.h"
#include "search/SearchRules.h"
#include "store/Context.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/Predicate.h"
#include "store/Store.h"

#include <QString>

#include <map>
#include <memory>

namespace {

struct Rows {
    std::shared_ptr<store::Store> store;
    std::unique_ptr<store::Context> context;
    std::map<QString, store::ObjectPtr> objects;
};

// One object of each searched entity with every searchable attribute set, never saved.
Rows& rows() {
    static Rows r = [] {
        Rows made;
        store::Error error;
        const QString path = QString::fromUtf8(fuzz::ScratchFolder()) + QStringLiteral("/Search.tf2012");
        made.store = store::Store::open(path, store::CoreDataSimpleDocument::currentModel(), {}, &error);
        if (!made.store)
            __builtin_trap();
        made.context = std::make_unique<store::Context>(made.store);
        for (const QString& name : search::SearchEntities()) {
            const store::EntityDesc* e = made.store->model().entity(name);
            if (!e)
                continue;
            store::ObjectPtr o = made.context->insert(name);
            for (const store::PropertyDesc& p : e->properties) {
                if (!p.isAttribute() || !search::IsSearchable(p))
                    continue;
                if (p.type == store::AttrType::String)
                    o->setValue(p.name, QStringLiteral("ABC Supply 12 50%_off Café$"));
                else if (p.type == store::AttrType::Decimal)
                    o->setValue(p.name, QVariant::fromValue(store::Decimal::fromString(u"-12.50")));
                else
                    o->setValue(p.name, 12);
            }
            made.objects[name] = o;
        }
        return made;
    }();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    (void)rows();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList words = search::SearchWords(text);
    if (words.join(QString()).size() > search::kMaxSearchTextLength)
        __builtin_trap();
    Rows& r = rows();
    for (const auto& [name, object] : r.objects) {
        const store::EntityDesc& entity = *r.store->model().entity(name);
        const store::Predicate p = search::PredicateForWords(entity, words);
        store::Error error;
        const auto bound = store::BoundPredicate::bind(p, r.store->model(), entity, &error);
        if (!bound)
            __builtin_trap();
        (void)bound->evaluate(*object);
    }
    if (const auto rule = search::ReadStoredRule(text)) {
        const auto again = search::ReadStoredRule(rule->text());
        if (!again || again->text() != rule->text())
            __builtin_trap();
        const search::SearchResult hit(
            QStringLiteral("targs"),
            {{QStringLiteral("memo"), QStringLiteral("ABC Supply 12 50%_off Café$")},
             {QStringLiteral("amount"), QVariant::fromValue(store::Decimal::fromString(u"-12.50"))},
             {QStringLiteral("view"), 3}});
        (void)rule->matches(hit, nullptr);
    }
    if (const auto recent =
            search::ReadRecentSearch(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))) {
        if (recent->rule && !search::ReadStoredRule(recent->rule->text()))
            __builtin_trap();
    }
    return 0;
}
