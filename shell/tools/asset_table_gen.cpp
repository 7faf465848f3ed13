// tavrel-asset-table-gen ROOT OUTPUT.cpp [FUNCTION_NAME]: lays the files under ROOT down as the asset
// table's C++ source.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/asset_table_builder.hpp"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: tavrel-asset-table-gen ROOT OUTPUT.cpp [FUNCTION_NAME]\n";
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const std::filesystem::path output = argv[2];
  // The name goes into the generated source unchanged, so it must be a valid C++ identifier.
  const std::string function_name = argc == 4 ? argv[3] : "built_in_asset_data";
  try {
    const auto files = tavrel::shell::gen::collect_files(root);
    // A missing ROOT also ends up here, since collect_files returns an empty list for it; the
    // source is still written and the exit code stays 0.
    if (files.empty()) {
      std::cerr << "warning: no web client files in " << root.string()
                << " (build the web client first); the desktop shell gets an empty asset table\n";
    }
    const std::string source = tavrel::shell::gen::render_table_source(files, function_name);
    // Opening truncates the old output, so rendering comes first: if it throws, the previous file
    // survives.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << source;
    // Closing flushes buffered bytes, so the check below catches failed opens, writes and flushes
    // alike.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + output.string());
    std::cout << "asset table: " << files.size() << " files from " << root.string() << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "tavrel-asset-table-gen: " << e.what() << "\n";
    return 1;
  }
}
