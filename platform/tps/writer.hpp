#pragma once
// Builds a whole multi-table keyed file for the data tools: tables and rows are built in memory
// and written into a pending file beside the target (rt::PendingFile), which replaces the
// target in one rename when everything is written. On any failure (a duplicate key, a row of
// another layout, a full disk) or a kill the new file is gone and the old one stays as it was.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/tps/record.hpp"
#include "platform/tps/schema.hpp"
#include "platform/tps/status.hpp"

namespace qm::tps {

class FileBuilder {
  public:
    explicit FileBuilder(std::string path, mode_t file_mode = 0644);
    // An uncommitted build is thrown away.
    ~FileBuilder();
    FileBuilder(const FileBuilder&) = delete;
    FileBuilder& operator=(const FileBuilder&) = delete;

    // Each call returns false once anything has failed; status() tells the first failure.
    bool addTable(const TableSchema& schema);
    // Into the table of the row's schema, which must have been added with that same schema.
    bool add(const Record& row);
    // Replaces the file at path with what was built.
    bool commit();

    const Status& status() const { return status_; }

  private:
    struct State;
    bool fail(Status s);
    void discard();

    std::string path_;
    Status status_;
    std::unique_ptr<State> state_;
};

struct TableRows {
    TableSchema schema;
    std::vector<Record> rows;
};

// The whole file in one call.
Status writeFile(const std::string& path, const std::vector<TableRows>& tables,
                 mode_t file_mode = 0644);

}  // namespace qm::tps
