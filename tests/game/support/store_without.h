// scenetest::StoreWithout: the sample store seen from a folder of the test's own, without some
// of its files or folders. Include it as "game/support/store_without.h".
//
//     scenetest::StoreWithout store({"store/textures/firework"});   // works in its folder now
//
// Every entry links to the build's own, and the folders on the way to a left-out entry are
// folders of links. The test works in that folder while the object lives.
#pragma once

#include "support/test_support.h"

#include <filesystem>
#include <string>
#include <vector>

namespace scenetest {

class StoreWithout {
public:
    explicit StoreWithout(const std::vector<std::string>& missing)
        : folder("grv-store"), previous(std::filesystem::current_path()) {
        mirror(previous / "store", std::filesystem::path(folder.path()) / "store", "store",
               missing);
        std::filesystem::current_path(folder.path());
    }
    ~StoreWithout() { std::filesystem::current_path(previous); }
    StoreWithout(const StoreWithout&) = delete;
    StoreWithout& operator=(const StoreWithout&) = delete;

private:
    static void mirror(const std::filesystem::path& from, const std::filesystem::path& to,
                       const std::string& name, const std::vector<std::string>& missing) {
        bool onTheWay = false;
        for (const std::string& path : missing) {
            if (path == name)
                return;
            onTheWay = onTheWay || path.rfind(name + "/", 0) == 0;
        }
        if (!onTheWay) {
            std::filesystem::create_symlink(from, to);
            return;
        }
        std::filesystem::create_directory(to);
        for (const std::filesystem::directory_entry& entry :
             std::filesystem::directory_iterator(from)) {
            const std::string leaf = entry.path().filename().string();
            mirror(entry.path(), to / leaf, name + "/" + leaf, missing);
        }
    }

    testsupport::TempFolder folder;
    std::filesystem::path previous;
};

} // namespace scenetest
