// The one order in which a conversion between an older record file and the store moves its records.

#include "app/base/LocalizedStrings.h"
#include "convert/conversion/CIndexAndDB.h"
#include "core/base/AppServices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using convert::CIndexAndDB;

// Records the steps it runs and cancels itself in one of them.
class RecordingConversion : public CIndexAndDB {
public:
    // Both paths are plain names that the tests never create. They can be, because the overridden
    // steps touch nothing but ran.
    RecordingConversion() : CIndexAndDB(QStringLiteral("in.tfmd"), QStringLiteral("out.tf2012")) {}
    void convertPreferences() override { ran.push_back(1); }
    void convertAccounts() override { ran.push_back(3); }
    void convertVehicleTrips() override { ran.push_back(16); }
    // The number is recorded before cancel, so a cancelled run still lists 17 as its last step.
    void convertMemorizedTransactions() override {
        ran.push_back(17);
        if (cancelIn17)
            cancel();
    }
    void convertSalesReps() override { ran.push_back(18); }
    void convertReconStatementDates() override { ran.push_back(45); }
    void convertNextRec() override { ran.push_back(46); }
    bool isFrankenZandrelFile() const override { return hybrid; }

    // Holds the numbers of the steps in the order they ran. Steps without an override here leave
    // no entry, hence the gaps between 3 and 16 or 18 and 45.
    std::vector<int> ran;
    bool cancelIn17 = false;
    // Answers isFrankenZandrelFile, so one loop can drive convertElements for both kinds of file.
    bool hybrid = false;
};

TEST(LegacySequence, BothSequencesHoldTheSame46Steps) {
    RecordingConversion c;
    EXPECT_EQ(c.totalActivities(), 43u);
    const QStringList plain = c.createConversionSequence();
    EXPECT_EQ(plain, c.createFrankenZandrelConversionSequence());
    // The list is flat: each step takes two entries, the key of its text and then the name of its
    // method, so 46 steps make 92. Step n starts at index 2 * (n - 1): step 4 at 6, step 29 at 56,
    // step 46 at 90. The count of activities is a separate number, 43.
    ASSERT_EQ(plain.size(), 92);
    EXPECT_EQ(plain.mid(0, 2), QStringList({"ConvertPreferences", "convertPreferences"}));
    EXPECT_EQ(plain.mid(6, 2), QStringList({"convertNotes", "convertNotePads"}));
    EXPECT_EQ(plain.mid(56, 2), QStringList({"ConvertCustomFieldsData", "convertEdListCustFields"}));
    EXPECT_EQ(plain.mid(90, 2), QStringList({"ConvertNextRec", "convertNextRec"}));
    // Every activity has its text.
    InstallLocalizedStrings();
    // Stepping by 2 visits the text keys and skips the method names. A lookup that hands the key
    // back counts as a missing text.
    for (qsizetype i = 0; i < plain.size(); i += 2)
        EXPECT_NE(AppServices::localizedString(plain[i]), plain[i]) << plain[i].toStdString();
    // The localizer is shared by the whole process, so it is taken out again before other tests
    // run.
    AppServices::setLocalizer(nullptr);
}

TEST(LegacySequence, ACancelDuringStep17StopsTheRest) {
    for (bool hybrid : {false, true}) {
        RecordingConversion c;
        c.hybrid = hybrid;
        c.convertElements();
        EXPECT_EQ(c.ran, (std::vector<int>{1, 3, 16, 17, 18, 45, 46}));
        // A second object is needed because ran and the cancelled state carry over from one run to
        // the next.
        RecordingConversion stopped;
        stopped.hybrid = hybrid;
        stopped.cancelIn17 = true;
        stopped.convertElements();
        EXPECT_EQ(stopped.ran, (std::vector<int>{1, 3, 16, 17}));
    }
}

} // namespace
