#pragma once

// The income and expense trend window's figures and its page protocol: per period of a range, the income
// and expense of the standard income and expense report, the period's label and its first day and the
// first day after it in milliseconds since 1970 (UTC midnight); the page receives them as one array of
// four arrays, and may ask back for the report of one period with its start and stop in seconds.

#include "home/WebGraphProtocol.h"
#include "store/StoreValues.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <utility>
#include <vector>

namespace home {

class GraphManager;
class TFCSDateRange;

struct WebGraphData {
    std::vector<std::pair<store::Decimal, store::Decimal>> domainData; // income, expense
    QStringList labels;
    std::vector<double> startDates; // ms since 1970
    std::vector<double> stopDates;
};

// Element i is (dataset1[i], dataset2[i]) for as many elements as dataset1 has; a missing expense is 0.
std::vector<std::pair<store::Decimal, store::Decimal>>
PrepareDomainData(const std::vector<store::Decimal>& dataset1, const std::vector<store::Decimal>& dataset2);

// Builds the report of the range through the manager (hidden, kept by it) and reads each period's
// totals: income with its sign reversed; a period without a column gives 0 and 0.
WebGraphData GetWebGraphData(GraphManager& manager, const TFCSDateRange& range);

// "doGraph"'s one argument: domainData, labels, startDates, stopDates in this order.
QVariantList DoGraphArgument(const WebGraphData& data);

} // namespace home
