/*
 * Turns the text of a request set into a response document. TFXMLRequestProcessor::create parses
 * and checks the text and queues the requests, processRequests runs them in order through the
 * handler table, and responseDocument writes out the collected responses. A request handler and
 * its response handler receive the same processor, whose current state is cleared between
 * requests. Errors before the queue exists stop the whole set, while the failure of a single
 * request becomes a status on its own response. executeTFXMLCommand runs these steps for a caller
 * that has only text.
 */
#include "sdk/TFXMLRequestProcessor.h"

#include <QFile>
#include <QStringList>

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <utility>

namespace {

const xmlChar* X(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

// Null gives a null string, so a libxml2 result can be passed in unchecked.
QString fromXml(const xmlChar* text) {
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// Collects libxml2's messages for the scope instead of letting them reach standard error.
class ErrorCollector {
public:
    // Keeps the handler that was installed before, which lets collectors nest; the destructor puts
    // it back.
    ErrorCollector() : m_previous(xmlStructuredError), m_previousContext(xmlStructuredErrorContext) {
        xmlSetStructuredErrorFunc(this, &ErrorCollector::collect);
    }
    ~ErrorCollector() { xmlSetStructuredErrorFunc(m_previousContext, m_previous); }
    // libxml2 holds this object's address while it lives, and a copy would restore the old handler
    // a second time.
    ErrorCollector(const ErrorCollector&) = delete;
    ErrorCollector& operator=(const ErrorCollector&) = delete;

    static void collect(void* context, xmlErrorPtr error) {
        auto* self = static_cast<ErrorCollector*>(context);
        // Stops at 20 messages, so a badly broken document cannot grow the error text without
        // bound.
        if (!error || !error->message || self->m_messages.size() >= 20)
            return;
        // The message is filled in last, so a "%1" inside it is not taken for a placeholder.
        self->m_messages << QStringLiteral("line %1: %2")
                                .arg(error->line)
                                .arg(QString::fromUtf8(error->message).trimmed());
    }
    QString text() const { return m_messages.join(QStringLiteral("; ")); }

private:
    xmlStructuredErrorFunc m_previous;
    void* m_previousContext;
    QStringList m_messages;
};

// No network, no entity substitution, no DTD loading or defaulted attributes.
constexpr int kSafeParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// The unnamed collector parameter makes the caller hold a live collector during the parse. A
// failed parse gives a null document.
tfxml::DocPtr parseMemory(const QByteArray& bytes, int extraOptions, ErrorCollector&) {
    return tfxml::DocPtr(xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), "request.xml",
                                       nullptr, kSafeParseOptions | extraOptions));
}

bool deeperThan(const xmlNode* root, int limit) {
    // Uses its own stack instead of recursion, so the depth it measures cannot exhaust the call
    // stack. The root counts as 1: with a limit of 2, a grandchild has depth 3 and gives true.
    std::vector<std::pair<const xmlNode*, int>> stack{{root, 1}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        if (depth > limit)
            return true;
        for (const xmlNode* c = node->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                stack.emplace_back(c, depth + 1);
    }
    return false;
}

struct SchemaFree {
    void operator()(xmlSchema* s) const { xmlSchemaFree(s); }
};

// Compiled once from the bundle for the life of the program.
xmlSchema* requestSchema() {
    // Initialised once, and a failure is kept as well: if the schema cannot be opened or compiled,
    // later calls return null too.
    static const std::unique_ptr<xmlSchema, SchemaFree> schema = [] {
        QFile file(QStringLiteral(":/bundle/tfxml/tfxmlschema100.xsd"));
        if (!file.open(QIODevice::ReadOnly))
            return std::unique_ptr<xmlSchema, SchemaFree>();
        const QByteArray bytes = file.readAll();
        ErrorCollector errors;
        xmlSchemaParserCtxt* parser =
            xmlSchemaNewMemParserCtxt(bytes.constData(), static_cast<int>(bytes.size()));
        std::unique_ptr<xmlSchema, SchemaFree> compiled(parser ? xmlSchemaParse(parser) : nullptr);
        xmlSchemaFreeParserCtxt(parser);
        return compiled;
    }();
    return schema.get();
}

std::optional<TFXMLError> validate(xmlDoc* doc) {
    xmlSchema* schema = requestSchema();
    if (!schema)
        return TFXMLError::failure(QStringLiteral("The request schema is missing from the program."));
    ErrorCollector errors;
    xmlSchemaValidCtxt* context = xmlSchemaNewValidCtxt(schema);
    if (!context)
        return TFXMLError::failure(QStringLiteral("The request set could not be validated."));
    // The validation context gets the collector explicitly, so schema messages end up in the same
    // text as the others.
    xmlSchemaSetValidStructuredErrors(context, &ErrorCollector::collect, &errors);
    const int result = xmlSchemaValidateDoc(context, doc);
    xmlSchemaFreeValidCtxt(context);
    // Zero alone means valid. Positive results are validation errors and negative ones internal
    // failures; both refuse the set.
    if (result != 0)
        return TFXMLError::failure(QStringLiteral("The request set is not valid: %1").arg(errors.text()));
    return std::nullopt;
}

// Parses outside text under the limits; an error, or the document.
std::optional<TFXMLError> parseRequestSet(const QByteArray& text, tfxml::DocPtr& doc) {
    // Checked first, before the bytes are searched or parsed, and it keeps the size within the int
    // that xmlReadMemory takes.
    if (text.size() > tfxml::kMaxRequestBytes)
        return TFXMLError::failure(QStringLiteral("The request set is larger than 4 MiB."));
    const auto declarationRefused = [] {
        return TFXMLError::failure(QStringLiteral(
            "The request set holds a document type or entity declaration, which is not accepted."));
    };
    // Checked on the bytes as well as on the tree: a refused declaration is never parsed at all.
    if (text.contains("<!DOCTYPE") || text.contains("<!ENTITY"))
        return declarationRefused();
    ErrorCollector errors;
    doc = parseMemory(text, 0, errors);
    if (!doc)
        return TFXMLError::failure(QStringLiteral("The request set does not parse: %1").arg(errors.text()));
    // Catches a declaration that the byte search cannot see, as in UTF-16, where the letters are
    // not adjacent bytes.
    if (doc->intSubset || doc->extSubset)
        return declarationRefused();
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || deeperThan(root, tfxml::kMaxElementDepth))
        return TFXMLError::failure(QStringLiteral("The request set is nested deeper than 64 elements."));
    return std::nullopt;
}

// Without an error the response gets code 0, severity INFO and "Status OK". xmlNewProp appends and
// copies, so the three attributes keep this order and the local buffers may go.
void addStatus(xmlNode* response, const std::optional<TFXMLError>& error) {
    const QByteArray code = QByteArray::number(error ? static_cast<qlonglong>(error->code) : 0);
    xmlNewProp(response, X("statusCode"), X(code.constData()));
    xmlNewProp(response, X("statusSeverity"), X(error ? "ERROR" : "INFO"));
    const QByteArray message = (error ? tfxmlErrorMessage(*error) : QStringLiteral("Status OK")).toUtf8();
    xmlNewProp(response, X("statusMessage"), X(message.constData()));
}

// Strips the template's own attributes from the node and the elements below it. It runs after the
// response handler, which can therefore still read them.
void removeMarkup(xmlNode* node) {
    static constexpr const char* kMarkup[] = {"required", "type", "nonzero", "abs", "percent"};
    for (const char* name : kMarkup)
        if (xmlAttr* attr = xmlHasProp(node, X(name)))
            xmlRemoveProp(attr);
    for (xmlNode* c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            removeMarkup(c);
}

} // namespace

namespace tfxml {

DocPtr loadTemplate(const QString& name) {
    QFile file(QStringLiteral(":/bundle/tfxml/tfxml%1.xml").arg(name));
    // A missing template gives a null document, which callers accept: updateWithValuesFromElements
    // then writes nothing, and a response is built as a bare element.
    if (!file.open(QIODevice::ReadOnly))
        return DocPtr();
    ErrorCollector errors;
    // Dropping blank text matters for removeEmptyDescendants, since indentation inside an unfilled
    // element would otherwise count as content.
    return parseMemory(file.readAll(), XML_PARSE_NOBLANKS, errors);
}

QString nodeText(const xmlNode* node) {
    // Joins the text of all descendants, not just the node's own. The buffer belongs to the
    // caller, hence the xmlFree.
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = fromXml(content);
    xmlFree(content);
    return text;
}

QString nodeName(const xmlNode* node) {
    return fromXml(node->name);
}

std::vector<xmlNode*> childElements(const xmlNode* node, const char* name) {
    // Direct children only, in document order; a null name takes them all. The pointers still
    // belong to the tree, but the list is a snapshot, so nodes can be unlinked while it is walked.
    std::vector<xmlNode*> children;
    for (xmlNode* c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && (!name || xmlStrEqual(c->name, X(name))))
            children.push_back(c);
    return children;
}

void removeEmptyDescendants(xmlNode* node) {
    for (xmlNode* c = node->children; c;) {
        // Read before the recursion, which may free c.
        xmlNode* next = c->next;
        removeEmptyDescendants(c);
        c = next;
    }
    // Children are handled first, so an element whose children have all gone is removed too.
    // Attributes do not count as content. A node without a parent stays even when empty, so a
    // detached response remains valid for its owner.
    if (node->parent && nodeText(node).isEmpty()) {
        xmlUnlinkNode(node);
        xmlFreeNode(node);
    }
}

} // namespace tfxml

TFXMLRequestProcessor::TFXMLRequestProcessor(tfxml::DocPtr requestDoc, const HandlerTable& handlers)
    : m_requestDoc(std::move(requestDoc)), m_responseDoc(xmlNewDoc(X("1.0"))), m_handlers(handlers) {}

TFXMLRequestProcessor::~TFXMLRequestProcessor() {
    // The queued nodes were unlinked from their documents but still refer to them, so they are
    // released while both documents exist.
    m_requestQueue.clear();
    m_doneRequests.clear();
    m_responseQueue.clear();
}

std::unique_ptr<TFXMLRequestProcessor> TFXMLRequestProcessor::create(const QByteArray& requestText,
                                                                     bool shouldValidate,
                                                                     const HandlerTable& handlers,
                                                                     std::optional<TFXMLError>& error) {
    error.reset();
    tfxml::DocPtr doc;
    if ((error = parseRequestSet(requestText, doc)))
        return nullptr;
    if (shouldValidate && (error = validate(doc.get())))
        return nullptr;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    const std::vector<xmlNode*> sets = tfxml::childElements(root, "TFXMLMsgsRq");
    const xmlNode* lastWithOnError = nullptr;
    std::vector<xmlNode*> requests;
    for (xmlNode* set : sets) {
        // The last set that carries onError decides for the requests of all sets.
        if (xmlHasProp(set, X("onError")))
            lastWithOnError = set;
        for (xmlNode* request : tfxml::childElements(set))
            requests.push_back(request);
    }
    // Returns null with no error set; callers must allow for that, as executeTFXMLCommand does
    // with its "(null)" text.
    if (!lastWithOnError || requests.empty())
        return nullptr;
    if (static_cast<int>(requests.size()) > tfxml::kMaxRequests) {
        error = TFXMLError::failure(QStringLiteral("The request set holds more than 1000 requests."));
        return nullptr;
    }
    xmlChar* onError = xmlGetProp(lastWithOnError, X("onError"));
    // Any other value lets the run continue after a failure.
    const bool stop = xmlStrEqual(onError, X("stopOnError"));
    xmlFree(onError);

    std::unique_ptr<TFXMLRequestProcessor> processor(new TFXMLRequestProcessor(std::move(doc), handlers));
    processor->m_shouldStopOnError = stop;
    for (xmlNode* request : requests) {
        // Unlinked before the queue takes ownership, or the document would free the same node
        // again. It also leaves the request without a parent, which templateElementFor relies on
        // to find the top.
        xmlUnlinkNode(request);
        processor->m_requestQueue.emplace_back(request);
    }
    processor->m_responseQueue.reserve(requests.size());
    return processor;
}

void TFXMLRequestProcessor::processRequests() {
    std::optional<TFXMLError> stopError;
    // The queue is moved out, so a second call finds nothing to run.
    std::vector<tfxml::NodePtr> queue = std::move(m_requestQueue);
    m_requestQueue.clear();
    for (tfxml::NodePtr& request : queue) {
        const bool succeeded = processSingleRequest(request.get(), stopError);
        // With stopping on and the second of three requests failing, the first keeps its result,
        // the second reports its own error and the third gets kTFXMLNotProcessed. Setting it only
        // once keeps that first stop.
        if (!stopError && !succeeded && m_shouldStopOnError)
            stopError = TFXMLError::make(kTFXMLNotProcessed);
        m_doneRequests.push_back(std::move(request));
    }
}

bool TFXMLRequestProcessor::processSingleRequest(xmlNode* request,
                                                 const std::optional<TFXMLError>& currentError) {
    // An error handed in skips the handler, but the request still gets a response, so there is one
    // response for each request.
    std::optional<TFXMLError> error = currentError;
    if (!error) {
        const auto handler = m_handlers.find(reinterpret_cast<const char*>(request->name));
        if (handler == m_handlers.end() || !handler->second.request) {
            error = TFXMLError::make(kTFXMLUnsupportedRequest);
        } else {
            const tfxml::DocPtr requestTemplate = tfxml::loadTemplate(tfxml::nodeName(request));
            error = handler->second.request(*this, request, requestTemplate.get());
        }
    }
    buildResponseForRequestElement(request, error);
    // Cleared only after the response is built, because the response handler may need what the
    // request handler left here; the next request must not see it.
    currentMos.clear();
    currentConnection.reset();
    return !error;
}

void TFXMLRequestProcessor::buildResponseForRequestElement(xmlNode* request,
                                                           const std::optional<TFXMLError>& error) {
    const QString requestName = tfxml::nodeName(request);
    QString responseName = requestName;
    // AbcModRq is answered by AbcModRs, which is also the name of the response template.
    responseName.replace(QStringLiteral("Rq"), QStringLiteral("Rs"));
    const QByteArray responseBytes = responseName.toUtf8();

    xmlNode* response = nullptr;
    if (!error) {
        if (const tfxml::DocPtr tmpl = tfxml::loadTemplate(responseName))
            if (xmlNode* root = xmlDocGetRootElement(tmpl.get()))
                response = xmlDocCopyNode(root, m_responseDoc.get(), 1);
    }
    if (!response)
        response = xmlNewDocNode(m_responseDoc.get(), nullptr, X(responseBytes.constData()), nullptr);
    // Takes ownership at once, so the node is released if something below throws.
    tfxml::NodePtr owned(response);

    if (xmlChar* requestID = xmlGetProp(request, X("requestID"))) {
        xmlAttr* attr = xmlNewProp(response, X("requestID"), requestID);
        xmlFree(requestID);
        // First among the response's attributes, whatever the template carries.
        if (attr != response->properties) {
            // xmlNewProp put the attribute at the end of the list. Its predecessor becomes the new
            // end, and the attribute is linked in before the old head.
            attr->prev->next = nullptr;
            attr->prev = nullptr;
            attr->next = response->properties;
            response->properties->prev = attr;
            response->properties = attr;
        }
    }
    addStatus(response, error);
    if (!error) {
        const auto handler = m_handlers.find(requestName.toStdString());
        if (handler != m_handlers.end() && handler->second.response)
            handler->second.response(*this, request, response);
        removeMarkup(response);
        // Runs after the handler has filled the template, so only elements left without text go.
        tfxml::removeEmptyDescendants(response);
    }
    m_responseQueue.push_back(std::move(owned));
}

QByteArray TFXMLRequestProcessor::responseDocument() const {
    const tfxml::DocPtr doc(xmlNewDoc(X("1.0")));
    xmlNode* pi = xmlNewDocPI(doc.get(), X("tfxml"), X("version=\"10.0\""));
    xmlAddChild(reinterpret_cast<xmlNode*>(doc.get()), pi);
    xmlNode* root = xmlNewDocNode(doc.get(), nullptr, X("TFXML"), nullptr);
    xmlAddChild(reinterpret_cast<xmlNode*>(doc.get()), root);
    xmlNode* set = xmlNewChild(root, nullptr, X("TFXMLMsgsRs"), nullptr);
    // Adds copies, so the queue keeps its nodes and the document can be produced again.
    for (const tfxml::NodePtr& response : m_responseQueue)
        xmlAddChild(set, xmlDocCopyNode(response.get(), doc.get(), 1));
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc.get(), &bytes, &size, "UTF-8", 1);
    // Copies the dump before libxml2's buffer is freed.
    const QByteArray text(reinterpret_cast<const char*>(bytes), size);
    xmlFree(bytes);
    return text;
}

QString executeTFXMLCommand(const QString& requestText, const TFXMLRequestProcessor::HandlerTable& handlers) {
    std::optional<TFXMLError> error;
    const std::unique_ptr<TFXMLRequestProcessor> processor =
        TFXMLRequestProcessor::create(requestText.toUtf8(), true, handlers, error);
    // Only a set that could not be queued gives the "fail:" text; failures of single requests are
    // found in the statuses of the returned document.
    if (!processor)
        return QStringLiteral("fail:error = %1").arg(error ? error->description : QStringLiteral("(null)"));
    processor->processRequests();
    return QString::fromUtf8(processor->responseDocument());
}
