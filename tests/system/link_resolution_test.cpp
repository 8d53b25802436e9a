// The save follows links itself, so it must land where the kernel's own lookup of the same path
// would: through relative and absolute links, links to folders, ".." after a link, and chains.
#include "system/link_resolution.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace {

namespace fs = std::filesystem;

// When followed is false, resolved holds the refusal text expected from ResolveLinks rather than a
// path.
struct LinkCase {
    const char* path;      // below the test's folder
    const char* resolved;  // below the test's folder, or the reason it cannot be followed
    bool followed = true;
};

// Failure messages show just the path of the case.
void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.path;
}

class ResolveLinksTest : public ::testing::TestWithParam<LinkCase> {
  protected:
    void SetUp() override {
        // mkdtemp replaces XXXXXX inside name's own buffer. canonical then resolves any links in
        // the temporary folder's path, so expected paths compare equal to fully resolved results.
        std::string name = (fs::temp_directory_path() / "quendal-links-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder_ = fs::canonical(name);
        fs::create_directories(folder_ / "a" / "inner");
        fs::create_directory(folder_ / "b");
        for (const char* file : {"a/file", "b/file"}) {
            std::ofstream(folder_ / file) << "x";
        }
        // Relative targets resolve from the link's own folder, so a/up leads to b/file. chain1
        // leads to chain2, then a/up, then b/file. dangling points to a missing target, and loop
        // points to itself.
        fs::create_symlink("../b/file", folder_ / "a" / "up");
        fs::create_symlink(folder_ / "b" / "file", folder_ / "a" / "absolute");
        fs::create_symlink("a/inner", folder_ / "deep");
        fs::create_symlink("chain2", folder_ / "chain1");
        fs::create_symlink("a/up", folder_ / "chain2");
        fs::create_symlink("missing/game", folder_ / "dangling");
        fs::create_symlink("loop", folder_ / "loop");
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_P(ResolveLinksTest, LeadsWhereTheKernelWould) {
    const LinkCase& c = GetParam();
    std::string resolved;
    const auto refusal = ResolveLinks((folder_ / c.path).string(), resolved);
    if (c.followed) {
        ASSERT_FALSE(refusal.has_value()) << *refusal;
        EXPECT_EQ(resolved, (folder_ / c.resolved).string());
    } else {
        // The refusal must equal the system's message for ELOOP.
        EXPECT_EQ(refusal, c.resolved);
    }
}

// "deep/../file" expects a/file because ".." applies after deep is followed to a/inner, as the
// kernel does, not textually.
INSTANTIATE_TEST_SUITE_P(Paths, ResolveLinksTest,
                         ::testing::Values(LinkCase{"a/file", "a/file"}, LinkCase{"a/up", "b/file"},
                                           LinkCase{"a/absolute", "b/file"},
                                           LinkCase{"deep/../file", "a/file"},
                                           LinkCase{"chain1", "b/file"},
                                           LinkCase{"dangling", "missing/game"},
                                           LinkCase{"loop", std::strerror(ELOOP), false}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.path)) {
                                 // Characters that are not letters or digits become '_', so
                                 // "deep/../file" names the test "deep____file".
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace
