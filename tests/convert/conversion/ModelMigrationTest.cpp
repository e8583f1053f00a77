// Stores of older model versions opened migrated: the names of the versions, the inferred mapping with
// added and removed entities and attributes, renames, the 2010 text amounts, refusals, and every older
// version the program ships.

#include "support/ConvertFixtures.h"

#include "app/document/TFCompanyFileDoc.h"
#include "convert/conversion/CoreDataModelMigrator.h"
#include "convert/conversion/DocConversion.h"
#include "core/base/AlertService.h"
#include "store/StoreMigration.h"
#include "store/StoreValues.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace converttest;
using namespace convert;

namespace {

// The current model text without an entity and the relationships that name it.
QString withoutEntity(QString text, const QString& entity) {
    // The line break in front and the blank behind make the match a whole entity name at the start
    // of a line, not part of a longer name. The entity has to be in the text, since the positions
    // found are used unchecked.
    const qsizetype at = text.indexOf(QStringLiteral("\nentity ") + entity + QLatin1Char(' '));
    const qsizetype end = text.indexOf(QStringLiteral("\nend\n"), at);
    // The cut starts at the line break before the entity and takes the 4 characters of the break
    // and the word end. The break after it stays, so the next entity still begins on its own line.
    text.remove(at, end + 4 - at);
    QStringList lines = text.split(QLatin1Char('\n'));
    // Relationships to the removed entity have to go as well, or the model would name a target it
    // does not have. The two arrows need separate tests, because the text of one does not contain
    // the other.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const QString& l) {
                                   return l.contains(QStringLiteral("-> ") + entity + QLatin1Char(' ')) ||
                                          l.contains(QStringLiteral("->> ") + entity + QLatin1Char(' '));
                               }),
                lines.end());
    return lines.join(QLatin1Char('\n'));
}

// Without one attribute line of an entity.
QString withoutAttribute(QString text, const QString& entity, const QString& attribute) {
    // The search for the attribute starts at its entity, so an attribute of the same name in an
    // entity further up is left alone.
    const qsizetype at = text.indexOf(QStringLiteral("\nentity ") + entity + QLatin1Char(' '));
    const qsizetype line = text.indexOf(QStringLiteral("\n    ") + attribute + QLatin1Char(' '), at);
    // Starting one past line skips the line break that the match itself begins with. Otherwise eol
    // would equal line and nothing would be removed.
    const qsizetype eol = text.indexOf(QLatin1Char('\n'), line + 1);
    text.remove(line, eol - line);
    return text;
}

// A name of two words cannot stand on the model line: the file's name gives it.
QString named(QString text, const QString& name) {
    // For TF2011 the model line gets that name. For TF2011 R1 the whole line goes and a single
    // line break remains.
    return text.replace(QStringLiteral("\nmodel TF2012\n"),
                        name.contains(QLatin1Char(' ')) ? QStringLiteral("\n") : "\nmodel " + name + "\n");
}

// The fixture builds a private folder of five models cut from the current one. A test writes a
// store with storeOf, passes it to migrate and inspects the copy. Models and stores live in one
// temporary folder, so tests may rewrite either.
class ModelMigration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        models = dir.filePath(QStringLiteral("models"));
        const QString current = currentModelText();
        // The base of the older versions lacks one entity and one attribute of the current model,
        // so a migration has both kinds of addition to make.
        const QString tf2011 = withoutAttribute(withoutEntity(current, QStringLiteral("recentSearch")),
                                                QStringLiteral("accounts"), QStringLiteral("fiBID"));
        // The three further versions each lose one more attribute, a different one, so no two
        // models in the folder are equal and a store can be matched to the version that wrote it.
        // Tests pick entries by position: index 1 is TF2011.
        texts = {{"TF2012", current},
                 {"TF2011", named(tf2011, "TF2011")},
                 {"TF2011 R1", named(withoutAttribute(tf2011, "names", "contact2"), "TF2011 R1")},
                 {"TF2010", named(withoutAttribute(tf2011, "items", "groupQty9"), "TF2010")},
                 {"TF2010 R7", named(withoutAttribute(tf2011, "items", "groupQty8"), "TF2010 R7")}};
        writeModelFolder(models, texts, "TF2012");
        // The hooks are shared by the whole process. From here on, code that asks them for the
        // model folder gets the private one.
        conversionHooks().modelFolder = models;
    }
    // Resets the complete set of hooks and not just the folder, which also removes those that the
    // test through the driver installs.
    void TearDown() override { conversionHooks() = {}; }
    // The flag goes to the model loader. storeOf sets it for the 2010 versions, whose amounts are
    // then written as texts; elsewhere the amounts are decimals.
    std::shared_ptr<const store::Model> model(const QString& version, bool old = false) {
        store::Error e;
        return store::CoreDataSimpleDocument::modelForURL(QDir(models).filePath(version + ".tfmodel"), old,
                                                          &e);
    }
    // A store of the version with accounts and items; amounts as the version keeps them.
    QString storeOf(const QString& version, const QStringList& avgCosts = {}) {
        // The version becomes the file name and the extension stays the same for all of them, so a
        // second call with the same version in one test aims at the same path.
        const QString path = dir.filePath(version + QStringLiteral(".tf2011"));
        const bool texts2010 = version.startsWith(QLatin1String("TF2010"));
        // The source path is empty: the converter serves here just to create a store of a chosen
        // model and to save it.
        TFFileConverter maker{QString(), path};
        EXPECT_TRUE(maker.createDestinationFile(model(version, texts2010)));
        // The context belongs to the document of the converter, so objects are added before
        // saveAndCloseDocument and not touched after it.
        store::Context& c = *maker.document()->managedObjectContext();
        store::ObjectPtr account = c.insert(QStringLiteral("accounts"));
        account->setValue(u"recNum", 7);
        account->setValue(u"name", QStringLiteral("Checking"));
        int rec = 0;
        for (const QString& cost : avgCosts) {
            store::ObjectPtr item = c.insert(QStringLiteral("items"));
            // Numbers start at 1 and follow the order of the amounts given, which lets a test find
            // the item of a certain amount by its recNum.
            item->setValue(u"recNum", ++rec);
            item->setValue(u"desc", QStringLiteral("Item %1").arg(rec));
            // The value must have the type the model version keeps: the bare text for the 2010
            // versions, which may be no number at all, and a decimal for the others.
            item->setValue(u"avgCost", texts2010 ? QVariant(cost)
                                                 : QVariant::fromValue(store::Decimal::fromString(cost)));
            // Ties each item to the one account, so that a test can see whether links survive the
            // migration along with plain values.
            item->setValue(u"invAccntMO", QVariant::fromValue(account));
        }
        maker.saveAndCloseDocument();
        // The save reports a failure by cancelling the converter, so this check tells whether the
        // store was really written.
        EXPECT_FALSE(maker.isCancelled());
        return path;
    }
    // Migrates a copy the way the driver does; the copy's path, empty when the migrator cancelled.
    QString migrate(const QString& source, QString* reason = nullptr) {
        const QString copy = dir.filePath(QStringLiteral("copy-") + QFileInfo(source).fileName());
        // The target already exists as an empty file when the migrator starts, so run has to cope
        // with a file in its place.
        writeBytes(copy, QByteArray());
        CoreDataModelMigrator migrator(source, copy, models);
        migrator.run();
        // The reason is read before the result is known. It tells something useful only after a
        // cancelled run.
        if (reason)
            *reason = migrator.getErrorOut().localizedFailureReason();
        return migrator.isCancelled() ? QString() : copy;
    }

    QTemporaryDir dir;
    QString models;
    // The name and text of each model, kept so that a test can change one text and write the
    // folder again.
    QList<std::pair<QString, QString>> texts;
    ScriptedAlertPresenter alerts;
    // Declared after alerts, so it is destroyed first and never refers to a presenter that is
    // already gone. While it lives, alerts are collected in alerts.shown.
    ScopedAlertPresenter scoped{&alerts};
};

TEST_F(ModelMigration, VersionNamesOfTheSource) {
    const struct {
        const char* version;
        const char* name;
        const char* fileName;
    } rows[] = {
        {"TF2010", "TF2010", "Tallyfold Mac 2010"},
        {"TF2010 R7", "TF2010", "Tallyfold Mac 2010"},
        {"TF2011 R1", "TF2011 R1", "Tallyfold Mac 2011"},
        {"TF2011", "TF2011", "Tallyfold Mac 2011"},
    };
    for (const auto& row : rows) {
        const QString store = storeOf(QString::fromLatin1(row.version));
        // Checked first because the names below are meant for a store recognised as an older
        // version; a store nobody recognises gets the fallback name tested at the end.
        ASSERT_EQ(classifyDocument(store, models), kOlderModelStore) << row.version;
        // The path of the copy is empty because both names come from the source alone, without a
        // run.
        const CoreDataModelMigrator migrator(store, QString(), models);
        EXPECT_EQ(migrator.colloquialVersionName(), row.name);
        // The release suffix is treated differently by the two names: TF2011 R1 keeps it in the
        // version name but not in the file name, while TF2010 R7 loses it in both.
        EXPECT_EQ(migrator.colloquialFileName(), row.fileName);
    }
    writeBytes(dir.filePath("junk.tf2011"), "no store");
    EXPECT_EQ(CoreDataModelMigrator(dir.filePath("junk.tf2011"), QString(), models).colloquialVersionName(),
              "Unknown Model Version");
}

TEST_F(ModelMigration, AnOlderStoreBecomesACurrentOneWithItsData) {
    const QString source = storeOf("TF2011", {QStringLiteral("12.5")});
    // Taken after the store is closed and before the migration, so the comparison below shows that
    // the migrator works on the copy and leaves the source as it was.
    const FileState before = stateOf(source);
    const QString copy = migrate(source);
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(stateOf(source), before);
    EXPECT_EQ(classifyDocument(copy, models), kCurrentStore);

    // Opened with the current model: the rows, keys and links are there, and the new attribute and entity.
    store::Error error;
    // Opening with the exact current model is a stronger test than the classification above, since
    // rows are then read through its entities and attributes.
    std::shared_ptr<store::Store> s = store::Store::open(copy, model("TF2012"), {}, &error);
    ASSERT_TRUE(s) << error.description().toStdString();
    store::Context c(s);
    const auto accounts = c.fetch(store::FetchRequest(QStringLiteral("accounts")));
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0]->value(u"name").toString(), "Checking");
    // Either form of nothing is accepted for the new attribute: no valid value, or an empty text.
    EXPECT_FALSE(accounts[0]->value(u"fiBID").isValid() &&
                 !accounts[0]->value(u"fiBID").toString().isEmpty());
    const auto items = c.fetch(store::FetchRequest(QStringLiteral("items")));
    ASSERT_EQ(items.size(), 1u);
    // Compares the linked object itself with the fetched account, not just their fields, so the
    // link has to lead to that very row.
    EXPECT_EQ(items[0]->toOne(u"invAccntMO"), accounts[0]);
    EXPECT_EQ(items[0]->value(u"avgCost").value<store::Decimal>(), store::Decimal::fromString(u"12.5"));
    // This entity is missing from the TF2011 model, so the insert and the save below work only if
    // the migration made a place for it.
    store::ObjectPtr search = c.insert(QStringLiteral("recentSearch"));
    store::ObjectPtr another = c.insert(QStringLiteral("accounts"));
    another->setValue(u"recNum", 8);
    // The save has to come before the comparison of keys, since it is what writes the new account
    // to the store.
    EXPECT_TRUE(c.save(&error)) << error.description().toStdString();
    EXPECT_GT(another->objectId().pk, accounts[0]->objectId().pk); // keys go on after the old ones
    EXPECT_TRUE(s->close(&error));

    sqlite3* db = nullptr;
    // The store is closed by now and the file is opened read-only with SQLite directly, so the
    // check is independent of the store classes and cannot alter the file.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    // The statement has to be finalized first: sqlite3_close refuses to close a connection that
    // still has one open.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(ModelMigration, TheTextAmountsOf2010ReadAsDecimals) {
    // The four texts become items 1 to 4. Just the second is a number; the others are a dollar
    // sign, a number sign and an empty text.
    const QString copy = migrate(storeOf("TF2010", {"$", "12.5", "#", ""}));
    ASSERT_FALSE(copy.isEmpty());
    store::Error error;
    std::shared_ptr<store::Store> s = store::Store::open(copy, model("TF2012"), {}, &error);
    ASSERT_TRUE(s) << error.description().toStdString();
    store::Context c(s);
    // Keyed by recNum because the fetch asks for no sort order, so the position of an item in the
    // result says nothing.
    QMap<int, store::Decimal> costs;
    for (const store::ObjectPtr& item : c.fetch(store::FetchRequest(QStringLiteral("items"))))
        costs.insert(item->value(u"recNum").toInt(), item->value(u"avgCost").value<store::Decimal>());
    // A text that is no number turns into the decimal that is not a number. It does not become
    // zero, and it does not stop the migration of the other items.
    EXPECT_TRUE(costs.value(1).isNaN());
    EXPECT_EQ(costs.value(2), store::Decimal::fromString(u"12.5"));
    EXPECT_TRUE(costs.value(3).isNaN());
    EXPECT_TRUE(costs.value(4).isNaN());
}

TEST_F(ModelMigration, RefusalsEndTheChain) {
    // A model the program does not know: the alert, and a cancelled step.
    const QString unknown = dir.filePath("unknown.tf2011");
    // The store is sound in itself, but its model is not in the folder, so there is no version to
    // start from.
    ASSERT_TRUE(writeStore(unknown, parseModel(changedModelText("Elsewhere"), "Elsewhere")));
    EXPECT_TRUE(migrate(unknown).isEmpty());
    // One alert and no more. The second half of the test looks at the failure reason instead of
    // the alerts.
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, "Cannot migrate from your company file");

    // A type that changed cannot be carried: no mapping, and the chain ends with the message.
    QString text = texts[1].second;
    text.replace(QStringLiteral("    lastHandDoc            string"),
                 QStringLiteral("    lastHandDoc            int32"));
    // Only the file of TF2011 is written again. The TF2012 file from SetUp stays in the folder, as
    // the direct call of inferMapping below still loads it.
    writeModelFolder(models, {{"TF2011", text}}, "TF2012");
    // The store has to be made after the folder was rewritten, so that it really holds lastHandDoc
    // as a number, where the current model wants a text.
    const QString source = storeOf("TF2011");
    const FileState before = stateOf(source);
    QString reason;
    EXPECT_TRUE(migrate(source, &reason).isEmpty());
    EXPECT_EQ(reason, "ModelCannotBeMigrated");
    EXPECT_EQ(stateOf(source), before);
    store::Error error;
    // Asks for the mapping directly, without a migrator around it, because the detailed error is
    // found here: it names the entity and the attribute that do not fit.
    EXPECT_FALSE(store::inferMapping(*model("TF2011"), *model("TF2012"), &error));
    EXPECT_TRUE(error.description().contains("accounts.lastHandDoc"));
}

TEST_F(ModelMigration, ARenamedAttributeKeepsItsValues) {
    // The current version names the older "name" of accounts "title", saying so.
    QString now = currentModelText();
    // The line may carry user-info words after its type.
    now.replace(QRegularExpression(QStringLiteral("\n    name                   string[^\n]*\n    number")),
                QStringLiteral("\n    title                  string renamingIdentifier=name\n    number"));
    // The current model is replaced and TF2011 stays as SetUp wrote it, so the two disagree about
    // the name of this one attribute.
    writeModelFolder(models, {{"TF2012", now}}, "TF2012");
    const QString copy = migrate(storeOf("TF2011"));
    ASSERT_FALSE(copy.isEmpty());
    store::Error error;
    std::shared_ptr<store::Store> s = store::Store::open(copy, model("TF2012"), {}, &error);
    ASSERT_TRUE(s) << error.description().toStdString();
    store::Context c(s);
    const auto accounts = c.fetch(store::FetchRequest(QStringLiteral("accounts")));
    ASSERT_EQ(accounts.size(), 1u);
    // Without the renaming identifier, title would count as a new attribute and name as a removed
    // one, and the text would be lost.
    EXPECT_EQ(accounts[0]->value(u"title").toString(), "Checking");
}

TEST_F(ModelMigration, ThroughTheDriverTheOldStoreIsKeptUnderItsVersion) {
    RegisterModelMigrator();
    // The three hooks stand in for the running application: closing the open company and opening
    // the result report success, and the notice is dropped. What remains is the work on the files.
    conversionHooks().closeOpenCompany = [] { return true; };
    conversionHooks().openResult = [](const QString&, TFError*) { return true; };
    conversionHooks().attachNotice = [](std::unique_ptr<TFDocUpgradeNotice>) {};
    // A folder of its own, because the listing below must match exactly and the temporary folder
    // also holds the models and other stores.
    const QString folder = dir.filePath("Books");
    QDir().mkpath(folder);
    const QString acme = QDir(folder).filePath("Acme.tf2011");
    // storeOf names its file after the version. The new name makes sure that the TF2011 in the
    // name of the kept file is put there by the driver and was not in it before.
    QFile::rename(storeOf("TF2011"), acme);
    TFError error;
    ASSERT_TRUE(TFLegacyDoc::openDocument(acme, &error)) << error.localizedDescription().toStdString();
    // Hidden files are listed too, so a work file left behind would fail the test. The old store
    // keeps its extension and gains its version in brackets, and the new one takes over the plain
    // name.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList({"Acme (TF2011).tf2011", "Acme.tf2012"}));
    EXPECT_EQ(classifyDocument(QDir(folder).filePath("Acme.tf2012"), models), kCurrentStore);
}

// Every older version the program ships: a store written by it opens migrated with the program's models.
TEST(ShippedModelVersions, EveryOlderVersionOpensMigrated) {
    QTemporaryDir dir;
    // The folder is read at run time, so a model version added to it later is tested without a
    // change here. Subfolders are not entered.
    QDirIterator it(store::modelFolder(), {QStringLiteral("*.tfmodel")}, QDir::Files);
    const QString current = QFileInfo(store::currentModelURL()).fileName();
    while (it.hasNext()) {
        const QString path = it.next();
        // A store of the current version needs no migration, so it would fail the check for an
        // older model below.
        if (QFileInfo(path).fileName() == current)
            continue;
        // Puts the path of the model into each failure message of this round, since the checks
        // themselves do not say which version they are about.
        SCOPED_TRACE(path.toStdString());
        store::Error e;
        const auto older = store::CoreDataSimpleDocument::modelForURL(path, false, &e);
        ASSERT_TRUE(older);
        const QString file = dir.filePath(QFileInfo(path).completeBaseName() + ".tf2012");
        ASSERT_TRUE(writeStore(file, older));
        // Without a folder argument the shipped models are used, here and for the migrator below.
        // The fixture with its private folder plays no part in this test.
        ASSERT_EQ(classifyDocument(file), kOlderModelStore);
        const QString copy = dir.filePath("migrated.tf2012");
        writeBytes(copy, QByteArray());
        CoreDataModelMigrator migrator(file, copy);
        migrator.run();
        ASSERT_FALSE(migrator.isCancelled());
        EXPECT_EQ(classifyDocument(copy), kCurrentStore);
        // The same path serves each round, so the migrated file is removed before the next version
        // is tried.
        QFile::remove(copy);
    }
}

// A file of the version before payroll items kept their inactive mark: its items come over active, with
// their data.
TEST(ShippedModelVersions, PayrollItemsOfTheVersionBeforeTheirInactiveMark) {
    QTemporaryDir dir;
    // The test is tied to this one version by file name, so that model file has to stay in the
    // shipped folder.
    const QString older = QDir(store::modelFolder()).filePath(QStringLiteral("TF2012 R2.tfmodel"));
    store::Error e;
    const auto model = store::CoreDataSimpleDocument::modelForURL(older, false, &e);
    ASSERT_TRUE(model) << e.description().toStdString();
    const QString file = dir.filePath(QStringLiteral("Before.tf2012"));
    {
        // The inner block ends the life of the converter and its document before the file is
        // classified and migrated.
        TFFileConverter maker{QString(), file};
        ASSERT_TRUE(maker.createDestinationFile(model));
        store::Context& c = *maker.document()->managedObjectContext();
        store::ObjectPtr item = c.insert(QStringLiteral("payItems"));
        // The number, name and type are given and nothing about inactivity, which this version has
        // no attribute for.
        item->setValue(u"recNum", 4);
        item->setValue(u"name", QStringLiteral("Dues"));
        item->setValue(u"payItemType", 4);
        maker.saveAndCloseDocument();
        ASSERT_FALSE(maker.isCancelled());
    }
    ASSERT_EQ(classifyDocument(file), kOlderModelStore);
    const QString copy = dir.filePath(QStringLiteral("migrated.tf2012"));
    writeBytes(copy, QByteArray());
    CoreDataModelMigrator migrator(file, copy);
    migrator.run();
    ASSERT_FALSE(migrator.isCancelled());
    ASSERT_EQ(classifyDocument(copy), kCurrentStore);
    // Reads the copy with the shipped current model, the one that knows the hidden attribute
    // checked at the end.
    std::shared_ptr<store::Store> s =
        store::Store::open(copy, store::CoreDataSimpleDocument::currentModel(), {}, &e);
    ASSERT_TRUE(s) << e.description().toStdString();
    store::Context c(s);
    const auto items = c.fetch(store::FetchRequest(QStringLiteral("payItems")));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->value(u"name").toString(), QStringLiteral("Dues"));
    EXPECT_EQ(items[0]->value(u"payItemType").toInt(), 4);
    // toBool gives false for a missing value as well as for a stored false, so either one counts
    // as active.
    EXPECT_FALSE(items[0]->value(u"hidden").toBool());
}

// A file of the version before the downloaded-transaction changes: renaming rules keep their text under
// its new name and take the new defaults, downloads gain the deleted flag and the indexes of the FITID
// test, and the two texts that became relationships start empty.
TEST(ShippedModelVersions, DownloadsAndRenamingRulesOfTheEarlierVersion) {
    QTemporaryDir dir;
    const QString older = QDir(store::modelFolder()).filePath(QStringLiteral("TF2012 R1.tfmodel"));
    store::Error e;
    const auto model = store::CoreDataSimpleDocument::modelForURL(older, false, &e);
    ASSERT_TRUE(model) << e.description().toStdString();
    const QString file = dir.filePath(QStringLiteral("Before.tf2012"));
    {
        TFFileConverter maker{QString(), file};
        ASSERT_TRUE(maker.createDestinationFile(model));
        store::Context& c = *maker.document()->managedObjectContext();
        // The name is there to be the target of the rule, which shows that a relationship survives
        // although other attributes of the rule are renamed.
        store::ObjectPtr name = c.insert(QStringLiteral("names"));
        name->setValue(u"recNum", 3);
        name->setValue(u"name", QStringLiteral("Bean Co"));
        store::ObjectPtr rule = c.insert(QStringLiteral("payeeAlias"));
        rule->setValue(u"alias", QStringLiteral("COFFEE"));
        rule->setValue(u"result", QVariant::fromValue(name));
        store::ObjectPtr download = c.insert(QStringLiteral("olbTransactions"));
        download->setValue(u"fiTID", QStringLiteral("T-1"));
        download->setValue(u"payee", QStringLiteral("COFFEE 12"));
        // In this version payeeAlias is a plain text on the download, while the current model has
        // a relationship of the same name. The text is set to show that it neither blocks the
        // migration nor turns into a link.
        download->setValue(u"payeeAlias", QStringLiteral("a text no code set"));
        maker.saveAndCloseDocument();
        ASSERT_FALSE(maker.isCancelled());
    }
    ASSERT_EQ(classifyDocument(file), kOlderModelStore);
    const QString copy = dir.filePath(QStringLiteral("migrated.tf2012"));
    writeBytes(copy, QByteArray());
    CoreDataModelMigrator migrator(file, copy);
    migrator.run();
    ASSERT_FALSE(migrator.isCancelled());
    ASSERT_EQ(classifyDocument(copy), kCurrentStore);

    std::shared_ptr<store::Store> s =
        store::Store::open(copy, store::CoreDataSimpleDocument::currentModel(), {}, &e);
    ASSERT_TRUE(s) << e.description().toStdString();
    {
        // The context lives in its own block, so it and the objects fetched from it are gone
        // before the store is closed.
        store::Context c(s);
        const auto rules = c.fetch(store::FetchRequest(QStringLiteral("payeeAlias")));
        ASSERT_EQ(rules.size(), 1u);
        // The text written as alias is now read as inputName, so the attribute was renamed and not
        // dropped and added.
        EXPECT_EQ(rules[0]->value(u"inputName").toString(), "COFFEE");
        EXPECT_EQ(rules[0]->value(u"matchPattern").toInt(), 2);
        EXPECT_FALSE(rules[0]->value(u"neverRename").toBool());
        // Must be an ASSERT: the next line reads through this link, and an empty one would crash
        // the test instead of failing it.
        ASSERT_TRUE(rules[0]->toOne(u"result"));
        EXPECT_EQ(rules[0]->toOne(u"result")->value(u"name").toString(), "Bean Co");
        const auto downloads = c.fetch(store::FetchRequest(QStringLiteral("olbTransactions")));
        ASSERT_EQ(downloads.size(), 1u);
        EXPECT_EQ(downloads[0]->value(u"payee").toString(), "COFFEE 12");
        EXPECT_FALSE(downloads[0]->value(u"deleted").toBool());
        // Nothing is linked, even though payeeAlias is also the name of an entity and one object
        // of it exists.
        EXPECT_FALSE(downloads[0]->toOne(u"payeeAlias"));
        // The relationship is usable: the rule is given to the download and saved.
        downloads[0]->setValue(u"payeeAlias", QVariant::fromValue(rules[0]));
        EXPECT_TRUE(c.save(&e)) << e.description().toStdString();
    }
    // Closed before SQLite opens the file, so that what was saved just above is part of what the
    // checks below see.
    EXPECT_TRUE(s->close(&e));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // The FITID look-ups are served by indexes: one on the downloads, two on the register headers.
    sqlite3_prepare_v2(db,
                       "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql LIKE '%ZFITID%' "
                       "AND sql LIKE '%ZFIACCOUNTNUMBER%'",
                       -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The count takes in every index whose definition names both columns, whichever table it is
    // on, so adding or removing such an index in the model changes this number.
    EXPECT_EQ(sqlite3_column_int(st, 0), 3);
    sqlite3_finalize(st);
    // The variable st can be used again because the first statement was finalized on the line
    // before.
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

} // namespace

namespace {

// A file of the version before saved searches kept their names and rules: its accounts come over
// unchanged, an old saved search keeps its text and date under their new names, and a search with a rule
// is then saved in it.
TEST(ShippedModelVersions, SearchesOfTheVersionBeforeTheirNamesAndRules) {
    QTemporaryDir dir;
    // Each of these tests starts from the version just before the change it covers, so the
    // migration crosses that change and whatever came after it.
    const QString older = QDir(store::modelFolder()).filePath(QStringLiteral("TF2012 R3.tfmodel"));
    store::Error e;
    const auto model = store::CoreDataSimpleDocument::modelForURL(older, false, &e);
    ASSERT_TRUE(model) << e.description().toStdString();
    const QString file = dir.filePath(QStringLiteral("Before.tf2012"));
    // Given in UTC, so the comparison after the migration does not depend on the time zone of the
    // machine.
    const QDateTime saved(QDate(2011, 3, 4), QTime(5, 6, 7), Qt::UTC);
    {
        TFFileConverter maker{QString(), file};
        ASSERT_TRUE(maker.createDestinationFile(model));
        store::Context& c = *maker.document()->managedObjectContext();
        store::ObjectPtr account = c.insert(QStringLiteral("accounts"));
        account->setValue(u"recNum", 7);
        account->setValue(u"name", QStringLiteral("Checking"));
        // Made from text and compared as text later, so the amount never passes through a binary
        // fraction.
        account->setValue(u"endingBal", QVariant::fromValue(store::Decimal::fromString(u"1250.75")));
        // Both searches belong to this user, so the migration has two links to one object to
        // carry.
        store::ObjectPtr user = c.insert(QStringLiteral("tfUser"));
        user->setValue(u"userUUID", QStringLiteral("U-1"));
        store::ObjectPtr search = c.insert(QStringLiteral("search"));
        search->setValue(u"searchString", QStringLiteral("rent"));
        search->setValue(u"creationDate", saved);
        search->setValue(u"userMO", QVariant::fromValue(user));
        store::ObjectPtr recent = c.insert(QStringLiteral("recentSearch"));
        // recentSearch is an entity of its own, and its text attribute has the same old name as
        // the one in search. It is checked by count, next to the renamed attributes of search.
        recent->setValue(u"searchString", QStringLiteral("old"));
        recent->setValue(u"userMO", QVariant::fromValue(user));
        maker.saveAndCloseDocument();
        ASSERT_FALSE(maker.isCancelled());
    }
    ASSERT_EQ(classifyDocument(file), kOlderModelStore);
    const QString copy = dir.filePath(QStringLiteral("migrated.tf2012"));
    writeBytes(copy, QByteArray());
    CoreDataModelMigrator migrator(file, copy);
    migrator.run();
    ASSERT_FALSE(migrator.isCancelled());
    ASSERT_EQ(classifyDocument(copy), kCurrentStore);

    std::shared_ptr<store::Store> s =
        store::Store::open(copy, store::CoreDataSimpleDocument::currentModel(), {}, &e);
    ASSERT_TRUE(s) << e.description().toStdString();
    {
        store::Context c(s);
        const auto accounts = c.fetch(store::FetchRequest(QStringLiteral("accounts")));
        ASSERT_EQ(accounts.size(), 1u);
        EXPECT_EQ(accounts[0]->value(u"name").toString(), "Checking");
        EXPECT_EQ(accounts[0]->value(u"endingBal").value<store::Decimal>().toString(), "1250.75");
        const auto searches = c.fetch(store::FetchRequest(QStringLiteral("search")));
        ASSERT_EQ(searches.size(), 1u);
        // searchString has become searchText, and on the next line creationDate has become date.
        // Both values have to arrive under the new names.
        EXPECT_EQ(searches[0]->value(u"searchText").toString(), "rent");
        EXPECT_EQ(searches[0]->value(u"date").toDateTime(), saved);
        EXPECT_TRUE(searches[0]->value(u"filterPredicate").toString().isEmpty());
        const auto users = c.fetch(store::FetchRequest(QStringLiteral("tfUser")));
        ASSERT_EQ(users.size(), 1u);
        // The link is tested for presence; with a single user in the store there is no other
        // object it could lead to.
        ASSERT_TRUE(searches[0]->toOne(u"userMO"));
        EXPECT_EQ(c.fetch(store::FetchRequest(QStringLiteral("recentSearch"))).size(), 1u);

        // Uses the attributes that the old version did not have, together with a link to the
        // migrated user, so old and new rows have to fit in one save.
        store::ObjectPtr added = c.insert(QStringLiteral("search"));
        added->setValue(u"searchName", QStringLiteral("Big rent"));
        added->setValue(u"searchText", QStringLiteral("rent"));
        added->setValue(u"filterPredicate", QStringLiteral("amount > 100"));
        added->setValue(u"date", saved.addDays(1));
        added->setValue(u"selectionIndex", 2);
        added->setValue(u"userMO", QVariant::fromValue(users[0]));
        EXPECT_TRUE(c.save(&e)) << e.description().toStdString();
    }
    {
        // A new context has no objects yet, so the values below come from the store and not from
        // those set above.
        store::Context c(s);
        store::FetchRequest named(QStringLiteral("search"));
        // The store now holds two searches, the migrated one and the added one. The condition on
        // the name has to pick out the second.
        named.predicate =
            store::Predicate::format(QStringLiteral("searchName == %@"), {QStringLiteral("Big rent")});
        const auto found = c.fetch(named);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->value(u"filterPredicate").toString(), "amount > 100");
        EXPECT_EQ(found[0]->value(u"selectionIndex").toInt(), 2);
    }
    EXPECT_TRUE(s->close(&e));
}

} // namespace

namespace {

// A file of the version before accounts and names kept their modification time and memorized
// transactions their owner: its entries come over with neither (everyone's entry), and both are then
// stored in it.
TEST(ShippedModelVersions, EntriesOfTheVersionBeforeModificationTimesAndOwners) {
    QTemporaryDir dir;
    const QString older = QDir(store::modelFolder()).filePath(QStringLiteral("TF2012 R4.tfmodel"));
    store::Error e;
    const auto model = store::CoreDataSimpleDocument::modelForURL(older, false, &e);
    ASSERT_TRUE(model) << e.description().toStdString();
    const QString file = dir.filePath(QStringLiteral("Before.tf2012"));
    {
        TFFileConverter maker{QString(), file};
        ASSERT_TRUE(maker.createDestinationFile(model));
        // Three entries, one of each entity that gained an attribute. The values checked after the
        // migration cannot be set here, because this model does not know them.
        store::Context& c = *maker.document()->managedObjectContext();
        store::ObjectPtr account = c.insert(QStringLiteral("accounts"));
        account->setValue(u"recNum", 3);
        account->setValue(u"name", QStringLiteral("Savings"));
        store::ObjectPtr name = c.insert(QStringLiteral("names"));
        name->setValue(u"recNum", 4);
        name->setValue(u"name", QStringLiteral("Harbour Books"));
        store::ObjectPtr memorized = c.insert(QStringLiteral("memTrans"));
        memorized->setValue(u"recNum", 5);
        memorized->setValue(u"name", QStringLiteral("Rent"));
        maker.saveAndCloseDocument();
        ASSERT_FALSE(maker.isCancelled());
    }
    ASSERT_EQ(classifyDocument(file), kOlderModelStore);
    const QString copy = dir.filePath(QStringLiteral("migrated.tf2012"));
    writeBytes(copy, QByteArray());
    CoreDataModelMigrator migrator(file, copy);
    migrator.run();
    ASSERT_FALSE(migrator.isCancelled());
    ASSERT_EQ(classifyDocument(copy), kCurrentStore);

    std::shared_ptr<store::Store> s =
        store::Store::open(copy, store::CoreDataSimpleDocument::currentModel(), {}, &e);
    ASSERT_TRUE(s) << e.description().toStdString();
    // A fixed time in UTC with whole seconds, so it can be compared for equality after it was
    // stored and read back.
    const QDateTime modified(QDate(2026, 5, 6), QTime(7, 8, 9), Qt::UTC);
    {
        store::Context c(s);
        // Both entities go through the same steps: one row is expected, it has no time yet, and
        // then it is given one. The save for both comes after the loop.
        for (const char* entity : {"accounts", "names"}) {
            const auto found = c.fetch(store::FetchRequest(QString::fromLatin1(entity)));
            ASSERT_EQ(found.size(), 1u) << entity;
            // No time: the store's "none" for a date.
            const QDateTime none = found[0]->value(u"tfModDate").toDateTime();
            // An entry without a time may read as an invalid date or as the distant past that the
            // store uses for none, and both are accepted.
            EXPECT_TRUE(!none.isValid() || store::dates::isDistantPast(none)) << entity;
            found[0]->setValue(u"tfModDate", modified);
        }
        const auto memorized = c.fetch(store::FetchRequest(QStringLiteral("memTrans")));
        ASSERT_EQ(memorized.size(), 1u);
        EXPECT_EQ(memorized[0]->value(u"name").toString(), "Rent");
        // An empty owner is what makes the memorized transaction an entry for everyone, so the
        // migration must not invent one.
        EXPECT_TRUE(memorized[0]->value(u"ownerName").toString().isEmpty());
        memorized[0]->setValue(u"ownerName", QStringLiteral("Maria"));
        EXPECT_TRUE(c.save(&e)) << e.description().toStdString();
    }
    {
        store::Context c(s);
        // Reads through a second context, so the times must have reached the store. The first row
        // can be taken directly because the loop above has already shown that there is exactly
        // one.
        for (const char* entity : {"accounts", "names"})
            EXPECT_EQ(c.fetch(store::FetchRequest(QString::fromLatin1(entity)))[0]
                          ->value(u"tfModDate")
                          .toDateTime(),
                      modified)
                << entity;
        EXPECT_EQ(c.fetch(store::FetchRequest(QStringLiteral("memTrans")))[0]->value(u"ownerName").toString(),
                  "Maria");
    }
    // Both contexts are gone when the store is closed, since each of them ends with its block.
    EXPECT_TRUE(s->close(&e));
}

} // namespace
