#pragma once

// One store change of the downloads model and the rows as they were before it (used by its two sources).

#include "banking/DLTModel.h"
#include "core/base/DebugLog.h"
#include "store/TFCoreDataAccessHelper.h"

namespace banking {

// One store transaction on the connection; when its commit fails the rows, the matched rows and the
// shown rows are put back as they were when it began.
class DLTModel::Change {
public:
    Change(DLTModel& model, store::TFCoreDataAccess& connection) : m_model(model), m_connection(connection) {
        m_rows = model.m_table.rows();
        for (const DLTRow& row : m_rows)
            m_values.push_back(*row);
        m_matched = model.m_matched;
        BeginTransaction(connection);
    }
    ~Change() {
        if (!m_ended)
            end(false);
    }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

    bool end(bool commit) {
        m_ended = true;
        const store::Error error = EndTransaction(m_connection, commit);
        if (commit && !error.isSet())
            return true;
        if (commit)
            DebugPrint(QStringLiteral("Downloaded transactions: the change could not be saved: %1\n")
                           .arg(error.description()));
        for (size_t i = 0; i < m_rows.size(); ++i)
            *m_rows[i] = m_values[i];
        m_model.m_matched = m_matched;
        if (m_model.m_table.rows() != m_rows)
            m_model.m_table.setRows(m_rows);
        for (const DLTRow& row : m_rows)
            m_model.m_table.announce(row.get());
        return false;
    }

private:
    DLTModel& m_model;
    store::TFCoreDataAccess& m_connection;
    std::vector<DLTRow> m_rows;
    std::vector<DLTTransaction> m_values;
    std::vector<DLTRow> m_matched;
    bool m_ended = false;
};

} // namespace banking
