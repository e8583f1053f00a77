#include "payroll/EmpPaychecks.h"

namespace {
constexpr int kPaycheckView = 20;
} // namespace

bool TFPHasPayChecksAnyYear(store::TFCoreDataAccess& connection, int16_t employee) {
    store::Context* context = connection.managedObjectContext();
    if (!context || employee <= 0)
        return false;
    store::FetchRequest request(QStringLiteral("targs"),
                                store::Predicate::format(QStringLiteral("view == %d && nameMO.recNum == %d"),
                                                         {kPaycheckView, int(employee)}));
    request.limit = 1;
    store::Error error;
    const auto found = context->fetch(request, &error);
    // A failed read counts as paid: the merge it guards cannot be undone.
    return error.isSet() || !found.empty();
}
