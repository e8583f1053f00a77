// The version steps of the SQLite company files, from schema 61 up to 199, through the table toolkit.

#include "convert/conversion/SchemaUpdater.h"

namespace convert {

namespace {

using Columns = QStringList;

QString s(const char* text) {
    return QString::fromLatin1(text);
}

// The columns of formTemplate in the three shapes that steps 61, 63 and 65 create. Step 65 has a
// compact layout of 7 columns. The other two share a wide one, 37 columns for step 61 and 38 for
// step 63, which adds NOT NULL to the key and an item column.
Columns formTemplateLayout(int step) {
    if (step == 65)
        return {s("recNum INTEGER NOT NULL PRIMARY KEY"),
                s("templateType TEXT"),
                s("templateName TEXT"),
                s("xmlData TEXT"),
                s("PDFImage TEXT"),
                s("locked INTEGER"),
                s("useCount INTEGER")};
    Columns c = {step == 63 ? s("recNum INTEGER NOT NULL PRIMARY KEY") : s("recNum INTEGER PRIMARY KEY"),
                 s("templateType TEXT"), s("templateName TEXT"), s("xmlData TEXT"), s("printResource TEXT")};
    for (const char* name :
         {"locked", "inUse",       "defaultTitle", "date",     "invoiceNumber", "billTo",  "shipTo",
          "name",   "address",     "phone",        "fax",      "email",         "website", "poNum",
          "soNum",  "terms",       "dueDate",      "rep",      "shipDate",      "fob",     "projectJob",
          "other",  "serviceDate", "description",  "quantity", "rate",          "amount",  "other1",
          "other2", "color",       "material",     "message"}) {
        // Appended before the loop's own column, so that item stands between serviceDate and
        // description.
        if (step == 63 && QLatin1String(name) == QLatin1String("description"))
            c << s("item INTEGER");
        c << QString::fromLatin1(name) + QStringLiteral(" INTEGER");
    }
    return c;
}

// Fields split out of a packed column from bit 0 up; a field without a name skips its bits.
bool split(SchemaConnection& db, const char* table,
           std::initializer_list<std::pair<const char*, int>> fields) {
    // The bit position is kept in the connection and still holds the end of the last table split,
    // so every table has to start it again.
    db.startBitfield();
    for (const auto& [name, bits] : fields) {
        // The order and widths of the list are the packing itself. For memTrans in step 199,
        // subLevel takes bits 0 to 3, isGroup bit 4, the nameless entry passes over bits 5 to 8,
        // enterType takes 9 to 12 and tfdeleted bit 13. Without the nameless entry, enterType
        // would be read from bit 5.
        if (!name)
            db.skipBits(bits);
        else if (!db.addBitColumn(s(table), s(name), bits, s("bits")))
            return false;
    }
    // Reached only when every field has been split out; a failure above returns first and leaves
    // the packed column in place.
    return db.endBitfield(s(table), s("bits"));
}

// Runs the work between begin and commit. The work must return false on failure, as that is what
// leads to the rollback; a failed commit is rolled back too. When begin fails there is nothing to
// undo and the work is not run.
bool inTransaction(SchemaConnection& db, const std::function<bool()>& work) {
    if (!db.begin())
        return false;
    if (work() && db.commit())
        return true;
    db.rollback();
    return false;
}

// Step 74: the three description lines joined into one text.
bool joinDescriptions(SchemaConnection& db, const char* into, const char* line) {
    const QString l0 = QString::fromLatin1(line) + '0', l1 = QString::fromLatin1(line) + '1',
                  l2 = QString::fromLatin1(line) + '2';
    return db.addColumn(s("items"), s(into), s("TEXT"), QString(), l1) &&
           db.exec(
               QStringLiteral("UPDATE items SET %1 = %1 || char(10) || coalesce(%2, '') || char(10) || %3 "
                              "WHERE coalesce(%3, '') <> ''")
                   .arg(l0, l1, l2)) &&
           db.exec(
               QStringLiteral("UPDATE items SET %1 = %1 || char(10) || %2 WHERE coalesce(%2, '') <> '' AND "
                              "coalesce(%3, '') = ''")
                   .arg(l0, l1, l2)) &&
           db.exec(QStringLiteral("UPDATE items SET %1 = %2").arg(s(into), l0));
}

} // namespace

// Builds the steps by version number; 78, 80, 81 and 93 to 198 have no entry. The connection must
// be open on entry, and the map may be run only while that connection lives, because the steps
// capture it by reference. Inside a step, && or an early return stops at the first failure. The
// result is then dropped, since the connection has kept the error for the caller.
std::map<int, TFFileConverter::Step> SchemaUpdater::updateSteps() {
    SchemaConnection& db = *database();
    std::map<int, Step> steps;
    steps[61] = [&db] { db.createTable(s("formTemplate"), formTemplateLayout(61), false); };
    steps[62] = [&db] {
        db.addColumn(s("targs"), s("ISLCB"), s("BOOL"), QString(), QString()) &&
            db.addColumn(s("memTxnTargs"), s("ISLCB"), s("BOOL"), QString(), QString());
    };
    // The table is dropped first, so rows in the old formTemplate are not carried over. Step 65
    // replaces the table again in the same way.
    steps[63] = [&db] { db.createTable(s("formTemplate"), formTemplateLayout(63), true); };
    steps[64] = [&db] {
        // Tagging cannot be repeated, as a second pass would turn 'Bxyz' into 'BBxyz'. One
        // transaction for all ten tables means a failure leaves none of them tagged.
        inTransaction(db, [&db] {
            const std::pair<const char*, const char*> columns[] = {
                {"customEdListFields", "blobData"}, {"interviewBLOBs", "blobData"},
                {"memRptHdrs", "blobData"},         {"payItemYTDBLOBs", "blobData"},
                {"reconBLOBs", "blobData"},         {"toolbarSettings", "toolbarBlob"},
                {"w2AdjustBLOBs", "blobData"},      {"blobs", "blobData"},
                {"printInfoblobs", "blobData"},     {"memorizedWindows", "commandBlob"}};
            for (const auto& [table, column] : columns)
                if (!db.prepend(s("B"), s(column), s(table)))
                    return false;
            return true;
        });
    };
    steps[65] = [&db] { db.createTable(s("formTemplate"), formTemplateLayout(65), true); };
    steps[66] = [&db] {
        // Placing the column before other1 takes a rebuild of masters. The breadcrumb is set only
        // when the column has been added.
        db.addColumn(s("masters"), s("templateRecNum"), s("INTEGER"), QString(), s("other1")) &&
            db.dropBreadCrumb(s("cDidAddTemplateRecNumToMastersTable"));
    };
    // The widths add up to 17 bits: type is 0 to 4, special 5 to 9, subLevel 10 to 13, then
    // isReimb 14, isOneLine 15 and deleted 16. A packed value of 1029 (1024 + 5) therefore gives
    // type 5 and subLevel 1, with the rest 0.
    steps[67] = [&db] {
        split(
            db, "accounts",
            {{"type", 5}, {"special", 5}, {"subLevel", 4}, {"isReimb", 1}, {"isOneLine", 1}, {"deleted", 1}});
    };
    steps[68] = [&db] { split(db, "classes", {{"subLevel", 4}, {"deleted", 1}}); };
    // Steps 70 and 71 set the same key again. That leaves it at 1, and a file that starts at
    // schema 69 or 70, which skips this step, still gets it.
    steps[69] = [&db] { db.dropBreadCrumb(s("cAppPackageContainsNewTemplates")); };
    steps[70] = [&db] {
        db.dropBreadCrumb(s("cAppPackageContainsNewTemplates")) &&
            db.dropBreadCrumb(s("cEstimateTemplatesNeedFixing"));
    };
    steps[71] = [&db] {
        db.dropBreadCrumb(s("cAppPackageContainsNewTemplates")) &&
            db.dropBreadCrumb(s("cSalesReceiptTemplatesNeedFixing"));
    };
    steps[72] = [&db] {
        db.addColumn(s("memTxnMasters"), s("templateRecNum"), s("INTEGER"), QString(), QString());
    };
    // The breadcrumb is written before the transaction begins, so it stays set even when the
    // tagging is rolled back.
    steps[73] = [&db] {
        db.dropBreadCrumb(s("cDidUpdatePreviousVersionSchemaKey")) &&
            inTransaction(db, [&db] { return db.prepend(s("U"), s("oneTimeMsgs"), s("userPrefs")); });
    };
    // The six line columns are the only source of the joined texts, so they are dropped only after
    // both joins have succeeded.
    steps[74] = [&db] {
        joinDescriptions(db, "desc", "desc") && joinDescriptions(db, "purchaseDesc", "purchaseDesc") &&
            db.dropColumns(s("items"), {s("desc0"), s("desc1"), s("desc2"), s("purchaseDesc0"),
                                        s("purchaseDesc1"), s("purchaseDesc2")});
    };
    steps[75] = [&db] {
        for (const char* t : {"targs", "memTxnTargs", "masters", "memTxnMasters"})
            if (!db.addColumn(s(t), s("toEmail"), s("BOOL"), QString(), QString()))
                return;
    };
    steps[76] = [&db] { db.addColumn(s("iCalSettings"), s("startDate"), s("TEXT"), QString(), QString()); };
    // recNum is the last column here, and steps 82, 83 and 86 insert before it, so it stays last.
    steps[77] = [&db] {
        db.addColumn(s("accounts"), s("fiSettingsRecNum"), s("INTEGER"), QString(), QString()) &&
            db.createTable(s("fiAccountSettings"),
                           {s("accountUserID TEXT"), s("bankOrg TEXT"), s("bankFID TEXT"), s("bankBID TEXT"),
                            s("bankDCURL TEXT"), s("bankAccountInfoURL TEXT"), s("myLastUUID TEXT"),
                            s("bankRouting TEXT"), s("bankAccountNum TEXT"), s("accountType TEXT"),
                            s("recNum INTEGER PRIMARY KEY")},
                           false);
    };
    steps[79] = [&db] {
        db.addColumn(s("fiAccountSettings"), s("myLastConnectDate"), s("TEXT"), QString(), s("bankRouting"));
    };
    steps[82] = [&db] {
        db.addColumn(s("fiAccountSettings"), s("accessKey"), s("TEXT"), QString(), s("recNum"));
    };
    // Step 82 adds accessKey and this step removes it again. Step 82 is still needed, so that a
    // file from before it has the column this drop names.
    steps[83] = [&db] {
        db.dropColumns(s("fiAccountSettings"), {s("accessKey")}) &&
            db.addColumn(s("fiAccountSettings"), s("clientUID"), s("TEXT"), QString(), s("recNum"));
    };
    // With the default of 1 the existing rows of all four tables are set to 1 rather than left
    // empty.
    steps[84] = [&db] {
        for (const char* t : {"targs", "memTxnTargs", "masters", "memTxnMasters"})
            if (!db.addColumn(s(t), s("isActive"), s("BOOL"), s("1"), QString()))
                return;
    };
    // docNum gives the last run of digits in the text: 'INV-12-0034' becomes 34, and a text
    // without digits becomes 0.
    const auto documentNumbers = [&db] {
        return db.exec(s("UPDATE targs SET documentNum=docNum(document)")) &&
               db.exec(s("UPDATE memTxnTargs SET documentNum=docNum(document)"));
    };
    // The rebuilds that add documentNum fill it with docNum(document) as they copy the rows.
    steps[85] = [&db] {
        // The flag asks for documentNum, so targs and memTxnTargs gain it, while auditTargets only
        // has the traits of document changed to INTEGER.
        db.resetTraits(s("targs"), s("document"), s("TEXT"), true) &&
            db.resetTraits(s("memTxnTargs"), s("document"), s("TEXT"), true) &&
            db.resetTraits(s("auditTargets"), s("document"), s("INTEGER"), false);
    };
    steps[86] = [&db] {
        db.addColumn(s("fiAccountSettings"), s("pinChangeAllowed"), s("TEXT"), QString(), s("recNum"));
    };
    // The test is on the schema the source had, not on the step reached. A file that came in at 85
    // or 86 did not run step 85 here, so its numbers are computed now. An older file had them
    // filled in by step 85 of this same run.
    steps[87] = [this, documentNumbers] {
        if (fromSchemaNumber() == 85 || fromSchemaNumber() == 86)
            documentNumbers();
    };
    // Of the seven columns created by step 65 this leaves recNum, templateType, templateName,
    // xmlData and PDFImage.
    steps[88] = [&db] {
        db.dropColumns(s("formTemplate"), {s("locked")}) &&
            db.dropColumns(s("formTemplate"), {s("useCount")});
    };
    // The new column's default and the six emptied texts set by one pass over the names.
    steps[89] = [&db] {
        db.addColumn(s("names"), s("shouldSync"), s("BOOL"), QString(), QString()) &&
            db.exec(s("UPDATE names SET shouldSync = 0, nameUUID = '', emailUUID = '', groupUUID = '', "
                      "mainPhoneUUID = '', addressUUID0 = '', addressUUID1 = ''"));
    };
    steps[90] = [&db] {
        if (!db.addColumns(s("masters"), {{s("doNotMatch"), s("BOOL"), s("0")},
                                          {s("doNotMatch2"), s("BOOL"), s("0")},
                                          {s("fiAccountType2"), s("TEXT"), QString()},
                                          {s("fiAccountNumber2"), s("TEXT"), QString()},
                                          {s("fiBID2"), s("TEXT"), QString()},
                                          {s("fiTID2"), s("TEXT"), QString()}}))
            return;
        // Must follow addColumns, whose default sets doNotMatch to 0 in every row. Rows whose
        // fiAccountType is 'DoNotMatch' then get the flag and an empty type. The quoted '1' is
        // stored as a number, because SQLite gives a BOOL column NUMERIC affinity.
        db.setWhere(s("masters"), {{s("doNotMatch"), s("'1'")}, {s("fiAccountType"), s("''")}},
                    s("fiAccountType"), s("'DoNotMatch'"));
    };
    steps[91] = [this] { repairTxnNumbers(); };
    steps[92] = [&db] {
        for (const char* t : {"accounts", "classes", "companySettings", "customStyles", "customerTypes",
                              "items", "jobTypes", "masters", "memRpts", "memTrans", "memTxnMasters", "memos",
                              "names", "payMethods", "paymentTerms", "shipTypes", "toDos", "vendorTypes"})
            if (!db.dropColumns(s(t), {s("updateCount")}))
                return;
        // Reached only when updateCount is gone from all the tables listed.
        db.dropBreadCrumb(s("cFormTemplatesNeedResaving"));
    };
    // From the first failure on, ok stays false and each later call is skipped, so the order below
    // is also the order of dependence.
    steps[199] = [&db] {
        bool ok = true;
        // Six renames, two numbers by three fields: localTaxPayItems0_tfEmp_payItem becomes
        // localTaxPayItems0_payItem, for instance.
        for (const char* n : {"0", "1"})
            for (const char* f : {"payItem", "amount", "limit"})
                ok = ok && db.renameColumn(s("employees"),
                                           QStringLiteral("localTaxPayItems%1_tfEmp_%2").arg(s(n), s(f)),
                                           QStringLiteral("localTaxPayItems%1_%2").arg(s(n), s(f)));
        // These tables hold deleted as a column of its own, accounts and classes since steps 67
        // and 68. The tables still packed get tfdeleted straight from the splits below.
        for (const char* t : {"accounts", "classes", "customerTypes", "customStyles", "items", "jobTypes",
                              "memRpts", "names", "vendorTypes", "attributeDefs", "salesTaxCodes"})
            ok = ok && db.renameColumn(s(t), s("deleted"), s("tfdeleted"));
        ok = ok && db.renameColumn(s("salesTaxCodes"), s("description"), s("tfdescription")) &&
             split(db, "memos", {{"tfdeleted", 1}}) &&
             split(db, "memTrans",
                   {{"subLevel", 4}, {"isGroup", 1}, {nullptr, 4}, {"enterType", 4}, {"tfdeleted", 1}}) &&
             split(db, "paymentTerms", {{"termsType", 1}, {"tfdeleted", 1}}) &&
             split(db, "payMethods", {{"tfdeleted", 1}}) && split(db, "shipTypes", {{"tfdeleted", 1}}) &&
             split(db, "toDos", {{"tfdeleted", 1}, {"isDone", 1}}) &&
             split(db, "payItems",
                   {{"adjustGross", 1},
                    {"taxEffects", 12},
                    {"basedOnQuantity", 1},
                    {"FUTA_credit", 1},
                    {"limitIsAnnual", 1},
                    {"special", 8},
                    {"isEmployeeRec", 1},
                    {"isStateRec", 1},
                    {"paidByCompany", 1},
                    {"paidByEmployee", 1},
                    {"isLocalTax", 1},
                    {"tfdeleted", 1}}) &&
             db.renameColumn(s("customFieldsDicts"), s("hdr_dictVersion"), s("dictVersion")) &&
             db.renameColumn(s("customFieldsDicts"), s("hdr_numEntries"), s("numEntries")) &&
             db.renameColumn(s("salesTaxCodes"), s("isHidden"), s("hidden"));
        // The paired updates add 1 to every record number. A single +1 could run into the next
        // row's number where recNum is unique, so the rows first move to a range far above: 0, 1,
        // 2 become 200000, 200001, 200002 and then 1, 2, 3. This needs the numbers to span less
        // than 199999. Row 0 thus becomes 1 in memorizedWindows, customFieldsDicts and
        // itemToPayItems, and is deleted from the last two tables.
        for (const char* sql :
             {"UPDATE memorizedWindows SET recNum=recNum + 200000",
              "UPDATE memorizedWindows SET recNum=recNum - 199999",
              "UPDATE customFieldsDicts SET recNum=1 WHERE recNum=0",
              "UPDATE itemToPayItems SET recNum=recNum + 200000",
              "UPDATE itemToPayItems SET recNum=recNum - 199999",
              "UPDATE formTemplate SET xmlData='' WHERE recNum<1000",
              "DELETE from payItemYTDBLOBs WHERE recNum=0", "DELETE from fiAccountSettings WHERE recNum=0"})
            ok = ok && db.exec(s(sql));
        // The 0 is only a starting value, replaced at once in every row. Names row 7 ends with
        // notePad 7 and notePads row 7 with name 7, so the two tables point at each other by equal
        // record numbers.
        ok = ok && db.addColumn(s("names"), s("notePad"), s("INTEGER"), s("0"), QString()) &&
             db.exec(s("UPDATE names SET notePad=recNum")) &&
             db.addColumn(s("notePads"), s("name"), s("INTEGER"), s("0"), QString()) &&
             db.exec(s("UPDATE notePads SET name=recNum"));
    };
    return steps;
}

bool SchemaUpdater::repairTxnNumbers() {
    SchemaConnection& db = *database();
    constexpr qint64 kLimit = 50000000;
    // Each list starts with the table's own recNum and goes on with the columns that refer to it.
    // A referring column left out would keep the old number and point at no row.
    const struct {
        const char* table;
        std::initializer_list<std::pair<const char*, const char*>> references;
    } tables[] = {
        {"masters", {{"masters", "recNum"}, {"targs", "master"}, {"links", "mOne"}, {"links", "mTwo"}}},
        {"targs",
         {{"targs", "recNum"},
          {"targs", "thisTarg"},
          {"targs", "nextTarg"},
          {"masters", "firstTarg"},
          {"links", "tOne"},
          {"links", "tTwo"}}},
        {"memTxnMasters",
         {{"memTxnMasters", "recNum"}, {"memTxnTargs", "master"}, {"links", "mOne"}, {"links", "mTwo"}}},
        {"memTxnTargs",
         {{"memTxnTargs", "recNum"},
          {"memTxnTargs", "thisTarg"},
          {"memTxnTargs", "nextTarg"},
          {"memTxnMasters", "firstTarg"},
          {"links", "tOne"},
          {"links", "tTwo"}}},
        {"links", {{"links", "recNum"}, {"links", "sibling"}}},
        {"activities", {{"activities", "recNum"}}},
    };
    // One counter serves all the tables, so a new number is not given out twice, even between
    // masters and memTxnMasters, which links refers to through the same columns. If no table has a
    // valid number it stays 0 and the first new number is 1.
    qint64 high = 0;
    for (const auto& t : tables) {
        QList<qint64> top;
        if (!db.selectIntegers(
                QStringLiteral("SELECT recNum FROM %1 WHERE recNum<=%2 ORDER BY recNum DESC LIMIT 1")
                    .arg(s(t.table))
                    .arg(kLimit),
                &top))
            return false;
        if (!top.isEmpty())
            high = std::max(high, top.first());
    }
    // All tables are renumbered or none, so a failure midway cannot leave a row and its references
    // with different numbers.
    return inTransaction(db, [&] {
        for (const auto& t : tables) {
            QList<qint64> invalid;
            if (!db.selectIntegers(
                    QStringLiteral("SELECT recNum FROM %1 WHERE recNum>%2").arg(s(t.table)).arg(kLimit),
                    &invalid))
                return false;
            // The list was read in full before the first UPDATE, so changing recNum does not
            // disturb the query that found the rows.
            for (const qint64 old : invalid) {
                const qint64 now = ++high;
                for (const auto& [table, column] : t.references)
                    if (!db.exec(QStringLiteral("UPDATE %1 SET %2=%3 WHERE %2=%4")
                                     .arg(s(table), s(column))
                                     .arg(now)
                                     .arg(old)))
                        return false;
            }
        }
        return true;
    });
}

} // namespace convert
