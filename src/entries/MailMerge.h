#pragma once

// Mail merge: the names of the company with their address and contact fields written to a tab-delimited
// UTF-8 file a word processor merges into letters. A header line of 25 column titles, then one line per
// name; every field ends with a tab and every line with a tab and a line feed. The file is written
// through a save file, so an existing file is replaced only by a complete new one. Main thread only.

#include "lists/engine/EdListCrit.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class Name;

// Kinds of the names criterion: 0 every name, 1 the selected names, 3-6 customers, vendors, employees,
// other names (the name's kind plus 3), 7 and above the single name kind - 7; 2 selects nothing.
struct MailMergeRequest {
    EdListCritType nameCrit;
    bool exportJobs = true;
};

// The chosen names in list order.
std::vector<int16_t> MailMergeChooseNames(const MailMergeRequest& request);
// Whether a name has anything a letter can use: a name part, the company, an address line or a contact.
bool MailMergeHasContent(const Name& name);
// The header line and a name's line; a tab, CR or LF inside a value becomes a space.
QByteArray MailMergeHeader();
QByteArray MailMergeLine(const Name& name);
// The free space an export of that many names needs.
inline int64_t MailMergeBytesNeeded(size_t names) {
    return int64_t(names + 1) * 588;
}

struct MailMergeOutcome {
    bool written = false;
    QString error;       // why the file was not written, naming it
    int32_t skipped = 0; // names with nothing to export
    int32_t exported = 0;
};
// Writes the names to the file; a failed write or commit leaves any earlier file as it was.
MailMergeOutcome WriteMailMergeFile(const QString& path, const std::vector<int16_t>& names);
// Tests make the next write fail after its header.
bool& MailMergeFailNextWrite();
