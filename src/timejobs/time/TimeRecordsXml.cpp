/*
 * Turns an XML text of time records into plain text fields, and judges billable marks. The parser
 * gathers text until an element ends, stores it by that element's name, and adds the finished
 * record when its record element closes. Values stay as text here. The result's rejected flag
 * reports input that was refused, and broken reports XML the reader stopped on with an error.
 */
#include "timejobs/time/TimeRecordsXml.h"

#include "timejobs/time/TimerServer.h"

#include <QXmlStreamReader>

namespace timejobs {

namespace {

// Spaces and inner line breaks stay, so "\r\n two words\n" becomes " two words".
QString trimLineEnds(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto lineEnd = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    while (from < to && lineEnd(text[from]))
        ++from;
    while (to > from && lineEnd(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

} // namespace

TimeRecordsParse ParseTimeRecords(const QString& xml) {
    TimeRecordsParse out;
    if (xml.size() > kMaxTimeRecordsText) {
        out.rejected = true;
        return out;
    }
    QXmlStreamReader reader(xml);
    QString buffer;
    TimeRecordText record;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // No document type: nothing of it is read, no entity is declared.
            out.records.clear();
            out.rejected = true;
            return out;
        case QXmlStreamReader::Characters:
            if (buffer.size() + reader.text().size() > kMaxTimeRecordsText) {
                out.rejected = true;
                return out;
            }
            // The reader may deliver one element's text in several pieces, so they are joined
            // here.
            buffer += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QString value = trimLineEnds(buffer);
            // Cleared after unknown elements too, or their text would run into the next value.
            buffer.clear();
            const QStringView name = reader.name();
            if (name == u"customerID")
                record.customerID = value;
            else if (name == u"service")
                record.service = value;
            else if (name == u"notes")
                record.notes = value;
            else if (name == u"jobParent")
                record.jobParent = value;
            else if (name == u"userid")
                record.userid = value;
            else if (name == u"timeentrydate")
                record.timeentrydate = value;
            else if (name == u"duration")
                record.duration = value;
            else if (name == u"billable")
                record.billable = value;
            else if (name == u"record") {
                out.records.push_back(record);
                // Nothing of this record carries over to the next.
                record = TimeRecordText();
            }
            break;
        }
        default:
            break;
        }
    }
    // Records completed before the error stay in the result, so this flag tells a text that broke
    // off from a whole one.
    out.broken = reader.hasError();
    return out;
}

// Skips blanks, one sign and leading zeros, then judges a single character: "yes", "True" and
// "-05" are billable, while "", "000" and "No" aren't.
bool TimeRecordBillable(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    while (i < text.size() && text[i] == QLatin1Char('0'))
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text[i];
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t') ||
           (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

} // namespace timejobs
