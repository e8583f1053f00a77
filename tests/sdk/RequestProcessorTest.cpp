/*
 * Checks what executeTFXMLCommand answers to a request set, and how empty elements are pruned from
 * a libxml2 tree. A test wraps its requests with set() and runs them against the table of a fresh
 * Handlers. It then reads the answer as Response rows through responses(), or compares only its
 * beginning when the set was refused. The run counters show whether a request reached its handler.
 * Error texts and pruning are tested directly, without a request set.
 */
#include "sdk/TFXMLRequestProcessor.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <libxml/tree.h>

namespace {

// Builds a complete request set. An empty onError leaves the attribute out altogether, which is
// how the refused set without one is made.
QString set(const QString& onError, const QString& requests) {
    return QStringLiteral("<?xml version=\"1.0\"?><TFXML><TFXMLMsgsRq%1>%2</TFXMLMsgsRq></TFXML>")
        .arg(onError.isEmpty() ? QString() : QStringLiteral(" onError=\"%1\"").arg(onError), requests);
}

// Stand-in handlers: "FailRq" fails with 3120 naming its text, "PassRq" succeeds; both count their runs.
struct Handlers {
    int passRuns = 0;
    int failRuns = 0;
    TFXMLRequestProcessor::HandlerTable table;
    // The handlers capture this, so a copy of the object would go on counting in the original.
    // Keep it in place and alive while its table is in use.
    Handlers() {
        table["PassRq"].request = [this](TFXMLRequestProcessor&, xmlNode*,
                                         xmlDoc*) -> std::optional<TFXMLError> {
            ++passRuns;
            return std::nullopt;
        };
        table["FailRq"].request = [this](TFXMLRequestProcessor&, xmlNode* request,
                                         xmlDoc*) -> std::optional<TFXMLError> {
            ++failRuns;
            return TFXMLError::make(kTFXMLObjectNotFound, std::nullopt, tfxml::nodeText(request));
        };
    }
};

struct Response {
    QString name, code, severity, message, firstAttribute;
};

// Gives one row per child of TFXMLMsgsRs, in document order. Text that does not parse, such as an
// answer starting with fail:, gives no rows, so callers check the size before they index.
std::vector<Response> responses(const QString& text) {
    std::vector<Response> out;
    const QByteArray bytes = text.toUtf8();
    const tfxml::DocPtr doc(
        xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET));
    if (!doc)
        return out;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    for (const xmlNode* rs : tfxml::childElements(tfxml::childElements(root, "TFXMLMsgsRs").at(0))) {
        const auto prop = [rs](const char* name) {
            xmlChar* v = xmlGetProp(rs, reinterpret_cast<const xmlChar*>(name));
            const QString s = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
            xmlFree(v);
            return s;
        };
        // libxml2 keeps attributes as a list in document order, so the head of the list is the one
        // written first.
        out.push_back({tfxml::nodeName(rs), prop("statusCode"), prop("statusSeverity"), prop("statusMessage"),
                       rs->properties ? QString::fromUtf8(reinterpret_cast<const char*>(rs->properties->name))
                                      : QString()});
    }
    return out;
}

// Has the xmllint program check the answer against the schema at TF_TFXML_SCHEMA. A missing
// program, a timeout or a nonzero exit code counts as not valid.
bool validatesWithXmllint(const QString& text) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("rs.xml")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    file.close();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                           QStringLiteral(TF_TFXML_SCHEMA), file.fileName()});
    return lint.waitForFinished(30000) && lint.exitCode() == 0;
}

// Runs pass, fail, pass under each onError value. With stopOnError the third request still gets an
// answer, 3231, but its handler does not run, so passRuns stays at 1. The unknown value behaves
// like continueOnError and reaches 2.
TEST(RequestProcessor, OnErrorDecidesWhatFollowsAFailure) {
    struct Case {
        const char* onError;
        std::vector<const char*> codes;
        int passRuns;
    };
    for (const Case& c :
         {Case{"continueOnError", {"0", "3120", "0"}, 2}, Case{"stopOnError", {"0", "3120", "3231"}, 1},
          Case{"somethingElse", {"0", "3120", "0"}, 2}}) {
        Handlers h;
        const QString text = executeTFXMLCommand(
            set(QString::fromLatin1(c.onError), QStringLiteral("<PassRq/><FailRq>p99</FailRq><PassRq/>")),
            h.table);
        const std::vector<Response> rs = responses(text);
        ASSERT_EQ(rs.size(), 3u) << c.onError << text.toStdString();
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(rs[i].code, QString::fromLatin1(c.codes[i])) << c.onError << i;
        EXPECT_EQ(rs[1].severity, QStringLiteral("ERROR"));
        EXPECT_EQ(rs[1].message, QStringLiteral("Object p99 specified in the request cannot be found."));
        EXPECT_EQ(rs[0].name, QStringLiteral("PassRs"));
        EXPECT_EQ(rs[0].message, QStringLiteral("Status OK"));
        EXPECT_EQ(rs[0].severity, QStringLiteral("INFO"));
        EXPECT_EQ(h.passRuns, c.passRuns) << c.onError;
        if (QString::fromLatin1(c.onError) == QStringLiteral("stopOnError")) {
            EXPECT_EQ(rs[2].message, QStringLiteral("The request has not been processed."));
        }
        EXPECT_TRUE(validatesWithXmllint(text)) << text.toStdString();
        // responses() looks at elements only, so the processing instruction has to be found in the
        // raw text.
        EXPECT_TRUE(text.contains(QStringLiteral("<?tfxml version=\"10.0\"?>")));
    }
}

// The table has no entry for VendorQueryRq, so no handler supplies this error. The answer is still
// named after the request, with Rs for Rq.
TEST(RequestProcessor, AnUnknownRequestAnswers1030WithNullDetails) {
    Handlers h;
    const std::vector<Response> rs = responses(
        executeTFXMLCommand(set(QStringLiteral("stopOnError"), QStringLiteral("<VendorQueryRq/>")), h.table));
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0].name, QStringLiteral("VendorQueryRs"));
    EXPECT_EQ(rs[0].code, QStringLiteral("1030"));
    EXPECT_EQ(rs[0].severity, QStringLiteral("ERROR"));
    EXPECT_EQ(rs[0].message, QStringLiteral("The given object ID (null) in the field (null) is invalid"));
}

TEST(RequestProcessor, RequestIDComesFirstOnSuccessAndError) {
    Handlers h;
    const std::vector<Response> rs = responses(executeTFXMLCommand(
        set(QStringLiteral("continueOnError"),
            QStringLiteral("<PassRq requestID=\"7\"/><FailRq requestID=\"8\">x</FailRq><PassRq/>")),
        h.table));
    ASSERT_EQ(rs.size(), 3u);
    EXPECT_EQ(rs[0].firstAttribute, QStringLiteral("requestID"));
    EXPECT_EQ(rs[1].firstAttribute, QStringLiteral("requestID"));
    EXPECT_EQ(rs[2].firstAttribute, QStringLiteral("statusCode"));
}

// A refused set is answered with plain text instead of response XML, and none of its requests run,
// not even well-formed ones such as those in the set with too many.
TEST(RequestProcessor, RefusedSetsAnswerFailWithoutRunningAnything) {
    QString deep;
    for (int i = 0; i < 70; ++i)
        deep += QStringLiteral("<a>");
    for (int i = 0; i < 70; ++i)
        deep += QStringLiteral("</a>");
    QString many;
    // The <= makes one request more than kMaxRequests.
    for (int i = 0; i <= tfxml::kMaxRequests; ++i)
        many += QStringLiteral("<PassRq/>");
    struct Case {
        QString text;
        QString expected; // a piece of the answer
    };
    // mid(21) cuts the 21 characters of the XML declaration that set() writes, so that the DOCTYPE
    // can stand between a declaration and the root. In the last case the filler alone has
    // kMaxRequestBytes characters of one byte each, and the markup around it takes the set past
    // the limit.
    const std::vector<Case> cases{
        {set(QString(), QStringLiteral("<PassRq/>")), QStringLiteral("fail:error = (null)")},
        {set(QStringLiteral("stopOnError"), QString()), QStringLiteral("fail:error = (null)")},
        {QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE TFXML [<!ENTITY a \"b\">]>") +
             set(QStringLiteral("stopOnError"), QStringLiteral("<PassRq>&a;</PassRq>")).mid(21),
         QStringLiteral("fail:error = The request set holds a document type")},
        {QStringLiteral("<TFXML><TFXMLMsgsRq onError=\"stopOnError\"><PassRq>"),
         QStringLiteral("fail:error = The request set does not parse: line 1")},
        {QStringLiteral("<Other onError=\"stopOnError\"><PassRq/></Other>"),
         QStringLiteral("fail:error = The request set is not valid")},
        {set(QStringLiteral("stopOnError"), QStringLiteral("<PassRq>") + deep + QStringLiteral("</PassRq>")),
         QStringLiteral("fail:error = The request set is nested deeper than 64")},
        {set(QStringLiteral("stopOnError"), many),
         QStringLiteral("fail:error = The request set holds more than 1000")},
        {set(QStringLiteral("stopOnError"),
             QStringLiteral("<PassRq>%1</PassRq>").arg(QString(tfxml::kMaxRequestBytes, u'x'))),
         QStringLiteral("fail:error = The request set is larger than 4 MiB.")},
    };
    for (const Case& c : cases) {
        Handlers h;
        const QString answer = executeTFXMLCommand(c.text, h.table);
        EXPECT_TRUE(answer.startsWith(c.expected)) << answer.left(300).toStdString();
        EXPECT_EQ(h.passRuns, 0);
    }
}

TEST(RequestProcessor, ErrorMessagesFillTheirDetails) {
    EXPECT_EQ(
        tfxmlErrorMessage(TFXMLError::make(kTFXMLStaleEditSequence, std::nullopt, QStringLiteral("123"))),
        QStringLiteral("The provided edit sequence 123 is out-of-date"));
    // A value that itself reads %1 must come out as given, not be taken for a place to fill.
    EXPECT_EQ(
        tfxmlErrorMessage(TFXMLError::make(kTFXMLInvalidValue, QStringLiteral("Name"), QStringLiteral("%1"))),
        QStringLiteral("The Name field has an invalid value %1"));
    EXPECT_EQ(tfxmlErrorMessage(TFXMLError::make(kTFXMLMissingElement, QStringLiteral("ListID"))),
              QStringLiteral("There is a missing element ListID"));
    EXPECT_EQ(tfxmlErrorMessage(TFXMLError::make(4242)), QStringLiteral("Error 4242 occurred"));
    // With its domain changed, the error gets the general text, without its number.
    TFXMLError access = TFXMLError::make(1);
    access.domain = QStringLiteral("AccessRights");
    EXPECT_EQ(tfxmlErrorMessage(access), QStringLiteral("An Unknown error occurred"));
}

// Emptiness works upwards: Inner goes, which empties Deep, which then goes too. An attribute does
// not save an element, so Empty is dropped despite k, while Ret stays for the text in Name.
TEST(RequestProcessor, RemoveEmptyDescendantsKeepsTheRootAndText) {
    const QByteArray text =
        "<Rs a=\"1\"><Ret><Name>x</Name><Empty k=\"v\"/><Deep><Inner/></Deep></Ret><None/></Rs>";
    const tfxml::DocPtr doc(
        xmlReadMemory(text.constData(), static_cast<int>(text.size()), nullptr, nullptr, 0));
    xmlNode* root = xmlDocGetRootElement(doc.get());
    // Once unlinked, the root is no longer freed with the document. The test frees it at the end,
    // while doc is still alive, because the node may hold strings from the document's dictionary.
    xmlUnlinkNode(root);
    tfxml::removeEmptyDescendants(root);
    xmlBuffer* buffer = xmlBufferCreate();
    xmlNodeDump(buffer, doc.get(), root, 0, 0);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer))),
              QStringLiteral("<Rs a=\"1\"><Ret><Name>x</Name></Ret></Rs>"));
    xmlBufferFree(buffer);
    xmlFreeNode(root);
}

} // namespace
