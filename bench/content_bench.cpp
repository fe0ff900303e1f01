// The content manager's package mode on packages of 1,000 and 10,000 entries: adding a package
// (its directory read once), looking one entry up, and finding every entry of the package in
// turn. A lookup costs the same in both sizes, so finding every entry grows with the count, not
// with its square. The packages are made in a temporary folder that is removed afterwards.
#include "resource/data.h"
#include "resource/resource_manager.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string entryName(int i) {
    return "store/textures/tile_" + std::to_string(i) + ".png";
}

// A package of count small stored entries, made once per count.
class Packages {
public:
    ~Packages() {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
    const std::string& path(int count) {
        auto found = made.find(count);
        if (found != made.end())
            return found->second;
        if (folder.empty()) {
            const char* tmp = std::getenv("TMPDIR");
            std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/content-bench-XXXXXX";
            std::vector<char> buffer(pattern.begin(), pattern.end());
            buffer.push_back('\0');
            folder = mkdtemp(buffer.data()) ? buffer.data() : "";
        }
        const std::string file = folder + "/pack" + std::to_string(count) + ".zip";
        zipFile zip = zipOpen(file.c_str(), 0);
        for (int i = 0; zip && i < count; ++i) {
            const std::string name = entryName(i);
            zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0);
            zipWriteInFileInZip(zip, name.data(), unsigned(name.size()));
            zipCloseFileInZip(zip);
        }
        if (zip)
            zipClose(zip, nullptr);
        return made.emplace(count, file).first->second;
    }

private:
    std::string folder;
    std::map<int, std::string> made;
};

Packages& packages() {
    static Packages instance;
    return instance;
}

void AddPackage(benchmark::State& state) {
    const std::string& path = packages().path(int(state.range(0)));
    for (auto _ : state) {
        ruvo::ContentManager manager(false);
        benchmark::DoNotOptimize(manager.addPackage(path));
    }
}

void FindOneEntry(benchmark::State& state) {
    const int count = int(state.range(0));
    ruvo::ContentManager manager(false);
    manager.addPackage(packages().path(count));
    manager.setLooseFiles(false);
    const std::string name = entryName(count / 2);
    for (auto _ : state) {
        ruvo::ResourceData* entry = manager.FindResource(name);
        benchmark::DoNotOptimize(entry);
        ruvo::deleteResourceData(entry);
    }
}

void FindEveryEntry(benchmark::State& state) {
    const int count = int(state.range(0));
    ruvo::ContentManager manager(false);
    manager.addPackage(packages().path(count));
    manager.setLooseFiles(false);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(entryName(i));
    for (auto _ : state)
        for (const std::string& name : names)
            ruvo::deleteResourceData(manager.FindResource(name));
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(AddPackage)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", benchsupport::minimum);
BENCHMARK(FindOneEntry)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", benchsupport::minimum);
BENCHMARK(FindEveryEntry)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", benchsupport::minimum);

} // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {{"one lookup, 10,000 / 1,000 entries", "FindOneEntry/10000", "FindOneEntry/1000"},
         {"every entry, 10,000 / 1,000 entries", "FindEveryEntry/10000", "FindEveryEntry/1000"}});
}
