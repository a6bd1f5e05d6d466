#pragma once
// A folder of its own for every test of the program's files, and bytes
// that no text conversion would leave as they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace tokoroya::platform::files {

inline const std::string kBytes("\xEF\xBB\xBF" "a,b\r\n\x00\xFF\x81\x40\n", 12);

class FilesTest : public ::testing::Test {
protected:
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "Tokoroya-licence.csv";
    const std::filesystem::path temporary = dir.path() / "Tokoroya-licence.csv.tmp";
    const std::string path = dir.folderWithSeparator() + "Tokoroya-licence.csv";
};

} // namespace tokoroya::platform::files
