// Crafted store files with valid check values: deep folder trees, impossible password rounds,
// folder names no writer makes, an older format. Each fails cleanly or, at the limit, works.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "mailstore/journal_format.h"
#include "mailstore/json.h"
#include "mailstore/store_error.h"
#include "mailstore/store_file.h"
#include "mailstore_test_support.h"

extern "C" DWORD WINAPI RtlComputeCrc32(DWORD initial, const BYTE* data, INT length);

using namespace mstest;
using mailstore::Folder;
using mailstore::kMaxFolderDepth;
using mailstore::StoreContent;
namespace journal = mailstore::journal;

namespace {

// A store file put together record by record, as someone crafting one would.
class Crafted {
public:
    explicit Crafted(const std::wstring& displayName, mailstore::PasswordHash password = {}) {
        StoreContent info;
        info.displayName = displayName;
        info.password = std::move(password);
        Add(journal::Header());
        Add(journal::StoreInfoRecord(info));
        top_.id = 1;
    }
    // A chain of folders, each inside the one before, starting below the top folder.
    Folder& Chain(size_t depth, const std::wstring& name = L"d") {
        Folder* parent = &top_;
        for (size_t i = 0; i < depth; ++i) parent = &NewFolder(*parent, name);
        return *parent;
    }
    Folder& NewFolder(Folder& parent, const std::wstring& name) {
        auto f = std::make_unique<Folder>();
        f->id = static_cast<uint32_t>(folders_.size() + 2);
        f->name = name;
        f->parent = &parent;
        Add(journal::FolderRecord(*f));
        folders_.push_back(std::move(f));
        return *folders_.back();
    }
    void Item(Folder& folder, mailstore::ItemData data) { Add(journal::ItemRecord(folder, {++items_, std::move(data)})); }
    Folder& Top() { return top_; }

    std::vector<uint8_t> bytes;

private:
    void Add(const std::vector<uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    Folder top_;
    std::vector<std::unique_ptr<Folder>> folders_;
    uint32_t items_ = 0;
};

mailstore::PasswordHash HashWithRounds(uint32_t rounds) {
    mailstore::PasswordHash h;
    h.salt.assign(16, 0x5A);
    h.hash.assign(32, 0xA5);
    h.iterations = rounds;
    return h;
}

// Built through the dispatch interface: the standard Inbox and a chain of subfolders below it.
TEST(MailstoreCraftedStore, AFolderTreeAtTheDepthLimitIsFoundByPathDumpsAndMakesAgainButGrowsNoDeeper) {
    TempFolder temp;
    PrivateOutlook outlook;
    Apartment apartment;
    const std::wstring path = temp.File(L"deep.pst");
    std::wstring deepest = L"\\\\Deep\\Inbox";
    {
        Ref session = NewSession();
        OpenStore(session.get(), path, L"Deep");
        Ref folder = MethodObject(session.get(), id::kFolderByPath, {Var::Text(deepest)});
        for (size_t level = 2; level <= kMaxFolderDepth; ++level) {
            Ref subfolders = GetObject(folder.get(), id::kSubfolders);
            folder = MethodObject(subfolders.get(), id::kCreate, {Var::Text(L"d"), Var::Missing()});
            ASSERT_TRUE(folder) << level;
            deepest += L"\\d";
        }
        Ref subfolders = GetObject(folder.get(), id::kSubfolders);
        CallResult deeper = Method(subfolders.get(), id::kCreate, {Var::Text(L"d"), Var::Missing()});
        EXPECT_EQ(deeper.hr, DISP_E_EXCEPTION);
        EXPECT_NE(deeper.exception.find(L"levels below the top folder"), std::wstring::npos);
    }
    const std::vector<uint8_t> written = ReadBytes(path);
    {
        Ref session = NewSession();
        OpenStore(session.get(), path);
        Ref found = MethodObject(session.get(), id::kFolderByPath, {Var::Text(deepest)});
        ASSERT_TRUE(found);
        EXPECT_EQ(GetText(found.get(), id::kPath), deepest);
        EXPECT_EQ(GetLong(GetObject(found.get(), id::kSubfolders).get(), id::kCount), 0) << "the refused folder was not made";
    }
    EXPECT_EQ(ReadBytes(path), written);

    // The dump of the deepest store the layer reads is a description that makes it again.
    ToolRun dump = RunTool({L"dump", path});
    ASSERT_EQ(dump.exitCode, 0u) << dump.err;
    WriteText(temp.File(L"deep.json"), dump.out);
    ToolRun make = RunTool({L"make", temp.File(L"again.pst"), temp.File(L"deep.json")});
    ASSERT_EQ(make.exitCode, 0u) << make.err;
    EXPECT_EQ(RunTool({L"dump", temp.File(L"again.pst")}).out, dump.out);
}

TEST(MailstoreCraftedStore, MakeRefusesADescriptionDeeperThanTheLimit) {
    TempFolder temp;
    std::string nested = R"({"name":"d"})";
    for (size_t i = 1; i <= kMaxFolderDepth; ++i) nested = R"({"name":"d","folders":[)" + nested + "]}";
    WriteText(temp.File(L"in.json"), R"({"folders":[)" + nested + "]}");
    ToolRun make = RunTool({L"make", temp.File(L"x.pst"), temp.File(L"in.json")});
    EXPECT_EQ(make.exitCode, 1u);
    EXPECT_NE(make.err.find("levels below the top folder"), std::string::npos) << make.err;
    EXPECT_EQ(GetFileAttributesW(temp.File(L"x.pst").c_str()), INVALID_FILE_ATTRIBUTES);
}

struct CraftedCase {
    const char* name;
    std::vector<uint8_t> (*bytes)();
    const char* message;
};

std::vector<uint8_t> ChainOf(size_t depth) {
    Crafted c(L"Deep");
    c.Chain(depth);
    return c.bytes;
}

std::vector<uint8_t> FolderNamed(const std::wstring& name) {
    Crafted c(L"Named");
    c.NewFolder(c.Top(), name);
    return c.bytes;
}

std::vector<uint8_t> Rounds(uint32_t rounds) { return Crafted(L"Locked", HashWithRounds(rounds)).bytes; }

std::vector<uint8_t> ItemHolding(double real) {
    Crafted c(L"Numbers");
    mailstore::ItemData d;
    d.Set(L"p.real", real);
    c.Item(c.Top(), std::move(d));
    return c.bytes;
}

std::vector<uint8_t> OfVersion(uint32_t version) {
    std::vector<uint8_t> b = ChainOf(1);
    for (int i = 0; i < 4; ++i) b[8 + i] = static_cast<uint8_t>(version >> (8 * i));
    const DWORD crc = RtlComputeCrc32(0, b.data(), 12);
    for (int i = 0; i < 4; ++i) b[12 + i] = static_cast<uint8_t>(crc >> (8 * i));
    return b;
}

const CraftedCase kCrafted[] = {
    {"OneLevelTooDeep", [] { return ChainOf(kMaxFolderDepth + 1); }, "levels below the top folder"},
    {"FiveThousandLevels", [] { return ChainOf(5000); }, "levels below the top folder"},
    {"BackslashInAFolderName", [] { return FolderNamed(L"a\\b"); }, "holds a backslash"},
    {"EmptyFolderName", [] { return FolderNamed(L""); }, "without a name"},
    {"EndlessPasswordRounds", [] { return Rounds(0xFFFFFFFF); }, "asks for 4294967295 rounds"},
    {"RoundsJustPastTheBound", [] { return Rounds(mailstore::kMaxPasswordRounds + 1); }, "rounds"},
    {"NoPasswordRounds", [] { return Rounds(0); }, "asks for 0 rounds"},
    {"InfiniteNumber", [] { return ItemHolding(std::numeric_limits<double>::infinity()); }, "not finite"},
    {"UndefinedNumber", [] { return ItemHolding(std::nan("")); }, "not finite"},
    {"OlderFormatVersion", [] { return OfVersion(1); }, "it is in the older format version 1, which this library no longer reads."},
    {"NewerFormatVersion", [] { return OfVersion(3); }, "unknown format version 3"},
};

void PrintTo(const CraftedCase& c, std::ostream* os) { *os << c.name; }

class MailstoreCraftedFile : public testing::TestWithParam<CraftedCase> {};

// Through the tool, where a deep tree once overflowed the stack and endless rounds kept it busy.
TEST_P(MailstoreCraftedFile, FailsToOpenWithAClearMessageAndStaysUnchanged) {
    TempFolder temp;
    const std::wstring path = temp.File(L"crafted.pst");
    const std::vector<uint8_t> bytes = GetParam().bytes();
    WriteBytes(path, bytes);
    ToolRun dump = RunTool({L"dump", path, L"--password", L"guess"});
    EXPECT_EQ(dump.exitCode, 1u);
    EXPECT_EQ(dump.err.find("mailstore: Cannot open the store file"), 0u) << dump.err;
    EXPECT_NE(dump.err.find(GetParam().message), std::string::npos) << dump.err;
    EXPECT_EQ(ReadBytes(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(Mailstore, MailstoreCraftedFile, testing::ValuesIn(kCrafted),
                         [](const testing::TestParamInfo<CraftedCase>& i) { return std::string(i.param.name); });

}  // namespace
