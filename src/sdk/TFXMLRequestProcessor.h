#pragma once

// The envelope of the developer interface: reads a request set from another program, hands each request
// to its handler by element name and builds the response set.
//
// Outside text is parsed without network access, entity substitution or DTD loading; a document type or
// entity declaration, a text over 4 MiB, elements nested deeper than 64 or more than 1,000 requests are
// refused before any request runs.

#include "sdk/TFXMLError.h"
#include "store/Object.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <libxml/tree.h>

namespace tfxml {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct NodeFree {
    void operator()(xmlNode* node) const { xmlFreeNode(node); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;
// A node detached from any tree.
using NodePtr = std::unique_ptr<xmlNode, NodeFree>;

inline constexpr qsizetype kMaxRequestBytes = 4 * 1024 * 1024;
inline constexpr int kMaxElementDepth = 64;
inline constexpr int kMaxRequests = 1000;

// A template document of the bundle ("tfxml<name>.xml"); none when it is missing or does not parse.
DocPtr loadTemplate(const QString& name);

// The text of an element (all character data below it).
QString nodeText(const xmlNode* node);
QString nodeName(const xmlNode* node);
// Element children of a node named name (all element children for an empty name).
std::vector<xmlNode*> childElements(const xmlNode* node, const char* name = nullptr);

// Detaches every descendant left without text; the node itself stays when it has no parent.
void removeEmptyDescendants(xmlNode* node);

} // namespace tfxml

class TFXMLRequestProcessor {
public:
    // The request handler stores what its request asks and answers its error, or none on success.
    using RequestHandler = std::function<std::optional<TFXMLError>(TFXMLRequestProcessor&, xmlNode* request,
                                                                   xmlDoc* requestTemplate)>;
    // The response handler fills the response element built from the response template.
    using ResponseHandler = std::function<void(TFXMLRequestProcessor&, xmlNode* request, xmlNode* response)>;
    struct Handler {
        RequestHandler request;
        ResponseHandler response;
    };
    using HandlerTable = std::map<std::string, Handler>;

    // The processor of one request set, or none: with the error when the text is refused, does not parse
    // or does not validate, without one when the set lacks onError or requests.
    static std::unique_ptr<TFXMLRequestProcessor> create(const QByteArray& requestText, bool shouldValidate,
                                                         const HandlerTable& handlers,
                                                         std::optional<TFXMLError>& error);
    ~TFXMLRequestProcessor();
    TFXMLRequestProcessor(const TFXMLRequestProcessor&) = delete;
    TFXMLRequestProcessor& operator=(const TFXMLRequestProcessor&) = delete;

    void processRequests();
    QByteArray responseDocument() const;

    // The objects the answer of the request being processed shows, and what keeps their store context
    // alive until the answer is built; both are cleared after each request.
    std::vector<store::ObjectPtr> currentMos;
    std::shared_ptr<void> currentConnection;

    bool shouldStopOnError() const { return m_shouldStopOnError; }
    qsizetype pendingRequestCount() const { return static_cast<qsizetype>(m_requestQueue.size()); }
    qsizetype responseCount() const { return static_cast<qsizetype>(m_responseQueue.size()); }

private:
    TFXMLRequestProcessor(tfxml::DocPtr requestDoc, const HandlerTable& handlers);
    bool processSingleRequest(xmlNode* request, const std::optional<TFXMLError>& currentError);
    void buildResponseForRequestElement(xmlNode* request, const std::optional<TFXMLError>& error);

    // Declared first so the detached requests are freed while their document still stands.
    tfxml::DocPtr m_requestDoc;
    tfxml::DocPtr m_responseDoc;
    const HandlerTable& m_handlers;
    bool m_shouldStopOnError = false;
    std::vector<tfxml::NodePtr> m_requestQueue;
    std::vector<tfxml::NodePtr> m_doneRequests;
    std::vector<tfxml::NodePtr> m_responseQueue;
};

// The scripting command's result: the response set as text, or "fail:error = " with the error's
// description ("(null)" when there is none).
QString executeTFXMLCommand(const QString& requestText, const TFXMLRequestProcessor::HandlerTable& handlers);
