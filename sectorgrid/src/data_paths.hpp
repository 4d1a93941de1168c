#pragma once
// Where the library finds its data: the zone data file beside the running program, else in
// the program folder that the install settings record for product 3; the exceptions file in
// the folder where the data file was last looked for. Every step is traced.
//
// A data file found in neither folder is "not found" (an empty address), never a bare file
// name that would open a file in the current folder; a product folder that the settings do not
// give is not looked in.

#include <string>
#include <string_view>

namespace qm::sectorgrid {

struct Folders {
    std::string program;  // the running program's folder, with its trailing '/'
    std::string product;  // product 3's program folder with its trailing '/', or empty
};

// The folders of this process and installation.
Folders installedFolders();

class DataPaths {
  public:
    explicit DataPaths(Folders folders)
        : folders_(std::move(folders)), lastFolder_(folders_.program) {}

    // "folder/ZoneChart.tps\!ZoneChartMain", or empty when the file is in neither folder.
    std::string tableAddress(std::string_view fileName, std::string_view table);
    // The file in the folder last looked in, whether it exists or not.
    std::string exceptionsPath(std::string_view fileName) const;

  private:
    Folders folders_;
    std::string lastFolder_;
};

}  // namespace qm::sectorgrid
