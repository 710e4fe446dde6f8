// Seeded damage over a small store: every damaged file opens with exactly the records before a
// tail that a write cut short can leave, or fails as damaged when no such write can leave it; none
// crashes, hangs or changes. Its last item's text holds records of format 2 and of another salt,
// as a stranger's mail can.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "mailstore/journal_format.h"
#include "mailstore/store_error.h"
#include "mailstore/store_file.h"
#include "mailstore_test_support.h"

using namespace mstest;
using mailstore::journal::Salt;
using mailstore::Folder;
using mailstore::ItemData;
using mailstore::StoreContent;
using mailstore::StoreFile;

namespace {

constexpr size_t kFileHeader = 24;
constexpr size_t kRecordOverhead = 16;  // length, type, the head's check value, the payload's
constexpr size_t kSector = 512;
// A salt that no fixture has: its halves are those of no random draw that a test could meet.

// What a store holds, as comparable text: every folder's path and class, every item's properties.
std::vector<std::wstring> Summary(const StoreContent& content) {
    std::vector<std::wstring> out{L"name " + content.displayName};
    std::vector<const Folder*> pending{&content.Top()};
    while (!pending.empty()) {
        const Folder& f = *pending.back();
        pending.pop_back();
        out.push_back(L"folder " + mailstore::FolderPathText(f, content.displayName) + L" " + f.containerClass);
        for (const auto& item : f.items) {
            std::wstring line = L"item " + std::to_wstring(item.id);
            for (const auto& [name, value] : item.data.Entries()) line += L" " + name + L"#" + std::to_wstring(value.index());
            out.push_back(line + L" " + item.data.Text(mailstore::prop::kSubject));
        }
        for (const auto& sub : f.subfolders) pending.push_back(sub.get());
    }
    return out;
}

ItemData Item(const std::wstring& subject) {
    ItemData d;
    d.Set(mailstore::prop::kClass, std::wstring(L"IPM.Note"));
    d.Set(mailstore::prop::kSubject, subject);
    d.Set(mailstore::prop::kKeyInteger, 7LL);
    d.Set(mailstore::prop::kKeyDate, mailstore::OleDate{46000.5});
    d.Set(mailstore::prop::kFlagA, true);
    d.Set(L"p.real", 2.5);
    return d;
}

// The fixture: the standard folders, a subfolder and four items, one record each; the last item's
// body holds record look-alikes.
std::vector<uint8_t> FixtureBytes(const TempFolder& temp) {
    const std::wstring path = temp.File(L"fixture.pst");
    {
        auto store = StoreFile::Create(path, L"Fixture", std::nullopt);
        Folder& inbox = *store->Top().FindChild(L"Inbox");
        Folder& sub = store->AddFolder(inbox, L"Sub", L"IPF.Note");
        store->SaveItem(inbox, 0, Item(L"first"));
        store->SaveItem(sub, 0, Item(L"second"));
        store->SaveItem(*store->Top().FindChild(L"Tasks"), 0, Item(L"third"));
        ItemData strange = Item(L"fourth");
        strange.Set(mailstore::prop::kBody, L"Hello" + RecordLookAlikes(kOtherSalt) + L"Bye");
        store->SaveItem(inbox, 0, strange);
    }
    return ReadBytes(path);
}

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

enum class Kind { Truncate, FlipBit, RandomBytes, ZeroTail, LengthField, Append, LongHead, FlipThenZeros, HeadToZeros,
                  CutInLookAlikes, CutAfterOwnRecord };

const char* KindName(Kind k) {
    switch (k) {
    case Kind::Truncate: return "truncated";
    case Kind::FlipBit: return "bit flipped";
    case Kind::RandomBytes: return "random bytes";
    case Kind::ZeroTail: return "zero-filled tail";
    case Kind::LengthField: return "length field changed";
    case Kind::Append: return "garbage appended";
    case Kind::LongHead: return "length to or past the end, head check recomputed";
    case Kind::FlipThenZeros: return "bit flipped, zeros after the record";
    case Kind::HeadToZeros: return "zeros appended, length to the end, head check recomputed";
    case Kind::CutInLookAlikes: return "cut inside the item whose text holds record look-alikes";
    case Kind::CutAfterOwnRecord: return "record of the file's own salt planted in an item's text, cut after it";
    }
    return "?";
}

// What a damaged file must do: open with the records before the damage, because a write cut short
// can leave it (unless the damage reaches into the store record), or fail as damaged.
enum class Expect { CutOff, Damage };

struct Variant {
    Kind kind;
    std::vector<uint8_t> bytes;
    std::string detail;
    Expect expect;
};

std::vector<Variant> Variants(const std::vector<uint8_t>& good, const std::vector<size_t>& starts) {
    std::mt19937 random(20261214);
    auto below = [&random](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    std::vector<Variant> out;
    auto add = [&out](Kind k, std::vector<uint8_t> b, std::string detail, Expect e = Expect::Damage) {
        out.push_back({k, std::move(b), std::move(detail), e});
    };
    for (int i = 0; i < 40; ++i) {
        size_t keep = below(good.size());
        add(Kind::Truncate, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(keep)), "keep " + std::to_string(keep),
            Expect::CutOff);
    }
    for (int i = 0; i < 80; ++i) {
        std::vector<uint8_t> b = good;
        size_t at = below(b.size());
        b[at] ^= static_cast<uint8_t>(1u << below(8));
        add(Kind::FlipBit, std::move(b), "at " + std::to_string(at));
    }
    for (int i = 0; i < 40; ++i) {
        std::vector<uint8_t> b = good;
        size_t at = below(b.size()), n = 1 + below(16);
        for (size_t j = at; j < std::min(b.size(), at + n); ++j) b[j] = static_cast<uint8_t>(below(256));
        add(Kind::RandomBytes, std::move(b), "at " + std::to_string(at));
    }
    // Zeros from anywhere but inside the last 3 bytes of a check value: zeros that begin there (and
    // not at a sector boundary) cover no whole check value, so they are bytes written, not space
    // never written (see the store file tests).
    auto insideACheckValue = [&starts](size_t at) {
        return std::any_of(starts.begin() + 1, starts.end(), [at](size_t end) { return at > end - 4 && at < end; });
    };
    for (int i = 0; i < 30; ++i) {
        std::vector<uint8_t> b = good;
        size_t at = below(b.size());
        while (insideACheckValue(at)) at = below(b.size());
        std::fill(b.begin() + static_cast<long>(at), b.end(), 0);
        add(Kind::ZeroTail, std::move(b), "from " + std::to_string(at), Expect::CutOff);
    }
    // Every record's length: one more, one less, past the end of the file, the largest, any.
    for (size_t r = 0; r + 1 < starts.size(); ++r) {
        const uint32_t length = U32At(good, starts[r]);
        for (uint32_t changed : {length + 1, length - 1, static_cast<uint32_t>(good.size()), 0xFFFFFFFFu,
                                 static_cast<uint32_t>(random())}) {
            std::vector<uint8_t> b = good;
            PutU32At(b, starts[r], changed);
            add(Kind::LengthField, std::move(b), "record " + std::to_string(r) + " length " + std::to_string(changed));
        }
    }
    // Zeros appended are space allotted but never written, as are up to 11 bytes of anything (a head
    // cut short); more bytes of garbage are not.
    for (int i = 0; i < 20; ++i) {
        std::vector<uint8_t> b = good;
        size_t n = 1 + below(40);
        for (size_t j = 0; j < n; ++j) b.push_back(i % 4 == 0 ? 0 : static_cast<uint8_t>(below(256)));
        add(Kind::Append, std::move(b), std::to_string(n) + " bytes", i % 4 == 0 || n < 12 ? Expect::CutOff : Expect::Damage);
    }
    // Every record's head given a length that runs to the end of the file, one byte past it, or the
    // largest, with its check value made to match: a write cut short only when the record is the last
    // (no whole record lies in the span that the head claims) and it runs past the end.
    const size_t last = starts.size() - 2;
    const mailstore::journal::Rules rules = RulesOf(good);
    for (size_t r = 0; r <= last; ++r) {
        const uint32_t toEnd = static_cast<uint32_t>(good.size() - starts[r] - kRecordOverhead);
        for (uint32_t changed : {toEnd, toEnd + 1, mailstore::journal::kMaxRecordPayload}) {
            if (changed == U32At(good, starts[r])) continue;
            std::vector<uint8_t> b = good;
            PutU32At(b, starts[r], changed);
            SealHead(b, starts[r], rules);
            add(Kind::LongHead, std::move(b), "record " + std::to_string(r) + " length " + std::to_string(changed),
                r == last && changed > toEnd ? Expect::CutOff : Expect::Damage);
        }
    }
    // Every record with a bit flipped in its payload or in its check value, and every record after it
    // zeroed: the zeros do not reach back into the damaged record. For the last record, the zeros are
    // appended.
    for (size_t r = 0; r <= last; ++r) {
        const size_t payload = starts[r] + 12, check = starts[r + 1] - 4;
        for (size_t at : {payload + below(check - payload), check + below(4)}) {
            std::vector<uint8_t> b = good;
            b[at] ^= static_cast<uint8_t>(1u << below(8));
            std::fill(b.begin() + static_cast<long>(starts[r + 1]), b.end(), 0);
            if (r == last) b.resize(b.size() + 64, 0);
            add(Kind::FlipThenZeros, std::move(b), "record " + std::to_string(r) + " at " + std::to_string(at));
        }
    }
    // Every record's head given a length that ends at the end of the file after zeros appended (a
    // few, or past the next sector boundary), its check value made to match: its record ends in zeros,
    // as one whose end was never written does, but only after the last is there no whole record.
    for (size_t r = 0; r <= last; ++r)
        for (size_t end : {good.size() + 4, (good.size() / kSector + 1) * kSector + 2}) {
            std::vector<uint8_t> b = good;
            b.resize(end, 0);
            PutU32At(b, starts[r], static_cast<uint32_t>(end - starts[r] - kRecordOverhead));
            SealHead(b, starts[r], rules);
            add(Kind::HeadToZeros, std::move(b), "record " + std::to_string(r) + " to " + std::to_string(end),
                r == last ? Expect::CutOff : Expect::Damage);
        }
    // A cut at every byte of the last item, whose text holds records of format 2 and of another salt:
    // none passes for a record of this file, so each cut is one that a write left.
    for (size_t keep = starts[last] + 1; keep < good.size(); ++keep)
        add(Kind::CutInLookAlikes, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(keep)),
            "keep " + std::to_string(keep), Expect::CutOff);
    // A record sealed for its place under the file's own salt in that text, which no writer of mail
    // can know, is a whole record after the start of the cut one.
    const std::vector<uint8_t> lookAlike = EmptyRecord({2, Salt{}});
    const auto planted = std::search(good.begin() + static_cast<long>(starts[last]), good.end(), lookAlike.begin(), lookAlike.end());
    if (planted != good.end()) {
        std::vector<uint8_t> b = good;
        const std::vector<uint8_t> own = EmptyRecord(rules, static_cast<size_t>(planted - good.begin()));
        std::copy(own.begin(), own.end(), b.begin() + (planted - good.begin()));
        const size_t after = static_cast<size_t>(planted - good.begin()) + own.size();
        for (size_t keep : {after, after + 3}) {
            add(Kind::CutAfterOwnRecord, std::vector<uint8_t>(b.begin(), b.begin() + static_cast<long>(keep)),
                "keep " + std::to_string(keep));
        }
    }
    return out;
}

struct Outcome {
    bool finished = false;
    bool opened = false;
    std::vector<std::wstring> summary;
    std::wstring error;  // the StoreError text, or what else was thrown
};

// Opens files on a thread of its own, each given a few seconds: a hang is reported, not waited out.
class Opener {
public:
    Opener() : worker_([this] { Work(); }) {}
    ~Opener() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (hung_) worker_.detach();
        else worker_.join();
    }

    Outcome Open(const std::wstring& path, std::chrono::seconds limit) {
        std::future<Outcome> result;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            request_ = Request{path, {}};
            result = request_->answer.get_future();
        }
        wake_.notify_all();
        if (result.wait_for(limit) != std::future_status::ready) {
            hung_ = true;
            return Outcome{};
        }
        return result.get();
    }

private:
    struct Request {
        std::wstring path;
        std::promise<Outcome> answer;
    };

    void Work() {
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || request_; });
            if (!request_) return;
            Request r = std::move(*request_);
            request_.reset();
            lock.unlock();
            r.answer.set_value(OpenNow(r.path));
        }
    }

    static Outcome OpenNow(const std::wstring& path) {
        Outcome o;
        o.finished = true;
        try {
            auto store = StoreFile::Open(path, std::nullopt);
            o.opened = true;
            o.summary = Summary(store->Content());
        } catch (const mailstore::StoreError& e) {
            o.error = e.message();
        } catch (const std::exception& e) {
            o.error = L"unexpected exception " + std::wstring(e.what(), e.what() + std::strlen(e.what()));
        }
        return o;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Request> request_;
    bool quit_ = false;
    bool hung_ = false;
    std::thread worker_;
};

TEST(MailstoreStoreDamage, EveryDamagedFileOpensWithTheRecordsBeforeATornTailOrFailsAsDamaged) {
    TempFolder temp;
    const std::vector<uint8_t> good = FixtureBytes(temp);
    const std::vector<size_t> starts = RecordStarts(good);
    ASSERT_EQ(starts.back(), good.size()) << "the fixture's records fill the file";
    const size_t records = starts.size() - 1;
    ASSERT_GE(records, 16u);
    const std::vector<uint8_t> lookAlike = EmptyRecord({2, Salt{}});
    ASSERT_TRUE(std::search(good.begin() + static_cast<long>(starts[records - 1]), good.end(), lookAlike.begin(), lookAlike.end()) !=
                good.end())
        << "the last item's text holds a record of format 2";

    // The content after the first k records, as a clean file cut there holds it.
    std::vector<std::vector<std::wstring>> prefix(records + 1);
    for (size_t k = 1; k <= records; ++k) {
        const std::wstring path = temp.File(L"prefix.pst");
        WriteBytes(path, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(starts[k])));
        prefix[k] = Summary(StoreFile::Open(path, std::nullopt)->Content());
    }

    const std::wstring path = temp.File(L"damaged.pst");
    const std::vector<Variant> variants = Variants(good, starts);
    Opener opener;
    int opened = 0, failed = 0;
    for (const Variant& v : variants) {
        SCOPED_TRACE(std::string(KindName(v.kind)) + ", " + v.detail);
        // The first byte that differs from the good file; the record it falls in.
        size_t from = 0;
        while (from < v.bytes.size() && from < good.size() && v.bytes[from] == good[from]) ++from;
        if (from == v.bytes.size() && from == good.size()) continue;  // the damage changed nothing
        size_t record = 0;
        while (record < records && starts[record + 1] <= from) ++record;

        WriteBytes(path, v.bytes);
        const FileState before = StateOf(path);
        const Outcome o = opener.Open(path, std::chrono::seconds(10));
        ASSERT_TRUE(o.finished) << "the open did not finish in time";
        EXPECT_TRUE(StateOf(path) == before) << "opening must not change the file";

        const bool tail = v.expect == Expect::CutOff;
        if (o.opened) {
            ++opened;
            // Only the record the damage starts in, and all after it, may be dropped; and that only
            // for a tail a write cut short can leave.
            EXPECT_TRUE(tail) << "damage was read as a shorter store";
            ASSERT_GE(record, 1u) << "a store without its store record opened";
            EXPECT_EQ(o.summary, prefix[record]) << "the store must hold exactly the records before the damage";
        } else {
            ++failed;
            EXPECT_FALSE(tail && from >= starts[1]) << "a cut-off tail must leave the earlier records readable: " << Narrow(o.error);
            const std::wstring lead = L"Cannot open the store file \"" + path + L"\": ";
            EXPECT_EQ(o.error.rfind(lead, 0), 0u) << Narrow(o.error);
            const bool clear = o.error.find(L"damaged") != std::wstring::npos ||
                               (from < 8 && o.error.find(L"not a store file") != std::wstring::npos) ||
                               (from < kFileHeader && v.bytes.size() < kFileHeader);
            EXPECT_TRUE(clear) << Narrow(o.error);
        }
    }
    EXPECT_GT(opened, 0);
    EXPECT_GT(failed, 0);
}

}  // namespace
