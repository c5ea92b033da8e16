#include "BatchList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "TestUtil.h"
#include "metadata.h"

using namespace morv;

namespace {

// A list that frees its items at the end of each test.
struct OwnedList {
    TBatchList list;
    ~OwnedList() { list.Clear(); }
    TRenInfo* Add(const std::string& path, bool isFile = true) {
        auto* item = new TRenInfo(path, isFile);
        try {
            list.Add(item);
        } catch (...) {
            delete item;
            throw;
        }
        return item;
    }
};

std::vector<std::string> GroupNames(const TBatchList& list, const TRenInfo* member) {
    std::vector<std::string> names;
    const TRenInfoList* group = list.PairGroups().Find(TBatchList::GroupKey(*member));
    if (!group) return names;
    for (const TRenInfo* i : *group) names.push_back(std::string(i->Name()).append(i->Extension()));
    return names;
}

}  // namespace

TEST(BatchList, VideoLeadsThenImageThenAudioFollows) {
    OwnedList l;
    TRenInfo* jpg = l.Add("/x/a.jpg");
    TRenInfo* mp4 = l.Add("/x/a.mp4");
    TRenInfo* wav = l.Add("/x/a.wav");
    EXPECT_EQ(GroupNames(l.list, jpg), (std::vector<std::string>{"a.mp4", "a.jpg", "a.wav"}));
    EXPECT_FALSE(mp4->IsPairFollower);
    EXPECT_TRUE(jpg->IsPairFollower);
    EXPECT_TRUE(wav->IsPairFollower);
    // The list keeps the order of adding.
    EXPECT_EQ(l.list.GetItem(0), jpg);
    EXPECT_EQ(l.list.GetItem(2), wav);
    EXPECT_EQ(l.list.PairGroups().Size(), 1u);
}

TEST(BatchList, GroupOrderByKind) {
    struct Case {
        std::vector<std::string> added;
        std::vector<std::string> group;
        std::vector<bool> followers;  // in group order
    } cases[] = {
        {{"a.wav", "a.jpg"}, {"a.wav", "a.jpg"}, {false, true}},     // an audio head keeps the lead
        {{"a.xmp", "a.jpg"}, {"a.jpg", "a.xmp"}, {false, true}},     // an image takes the lead
        {{"a.txt", "a.pdf"}, {"a.txt", "a.pdf"}, {false, false}},    // no media head: no followers
        {{"a.xmp", "a.wav", "a.mp4"}, {"a.mp4", "a.wav", "a.xmp"}, {false, true, true}},
    };
    for (const Case& c : cases) {
        OwnedList l;
        std::vector<TRenInfo*> items;
        for (const std::string& name : c.added) items.push_back(l.Add("/x/" + name));
        SCOPED_TRACE(c.added.front() + " then " + c.added.back());
        ASSERT_EQ(GroupNames(l.list, items[0]), c.group);
        const TRenInfoList* group = l.list.PairGroups().Find(TBatchList::GroupKey(*items[0]));
        ASSERT_NE(group, nullptr);
        for (size_t i = 0; i < c.followers.size(); ++i)
            EXPECT_EQ((*group)[i]->IsPairFollower, c.followers[i]) << c.group[i];
    }
}

TEST(BatchList, LaterImageLeadsAnImageHead) {
    // The head is neither video nor audio and the new item is an image: it goes first.
    OwnedList l;
    TRenInfo* jpg = l.Add("/x/a.jpg");
    TRenInfo* png = l.Add("/x/a.png");
    EXPECT_EQ(GroupNames(l.list, jpg), (std::vector<std::string>{"a.png", "a.jpg"}));
    EXPECT_FALSE(png->IsPairFollower);
    EXPECT_TRUE(jpg->IsPairFollower);
}

TEST(BatchList, FolderAndFileWithSameStemShareAGroup) {
    morvtest::TempDir dir;
    OwnedList l;
    TRenInfo* folder = l.Add(dir / "photo", false);
    TRenInfo* jpg = l.Add(dir / "photo.jpg");
    EXPECT_EQ(GroupNames(l.list, jpg), (std::vector<std::string>{"photo.jpg", "photo"}));
    EXPECT_FALSE(jpg->IsPairFollower);
    EXPECT_TRUE(folder->IsPairFollower);

    // A folder added to a group is appended, whatever leads it.
    OwnedList l2;
    TRenInfo* jpg2 = l2.Add(dir / "photo.jpg");
    l2.Add(dir / "photo", false);
    EXPECT_EQ(GroupNames(l2.list, jpg2), (std::vector<std::string>{"photo.jpg", "photo"}));
}

TEST(BatchList, DuplicatePathIsRefusedAndListUnchanged) {
    OwnedList l;
    TRenInfo* mp4 = l.Add("/x/clip.mp4");
    l.Add("/x/clip.jpg");
    TRenInfo dup("/x/clip.jpg", true);
    try {
        l.list.Add(&dup);
        FAIL() << "no exception";
    } catch (const EAlreadyInListException& e) {
        EXPECT_STREQ(e.what(), "File already in list");
        EXPECT_EQ(e.Item, mp4);  // the head of the group
    }
    EXPECT_EQ(l.list.Count(), 2);
    EXPECT_EQ(GroupNames(l.list, mp4), (std::vector<std::string>{"clip.mp4", "clip.jpg"}));
}

TEST(BatchList, NamesDifferingInCaseAreTwoItems) {
    // File names compare case-sensitively here: photo.jpg and photo.JPG are two files.
    OwnedList l;
    l.Add("/x/photo.jpg");
    EXPECT_NO_THROW(l.Add("/x/photo.JPG"));
    EXPECT_NO_THROW(l.Add("/x/Photo.jpg"));
    EXPECT_EQ(l.list.Count(), 3);
    // Stems equal byte for byte share a group; Photo is a group of its own.
    EXPECT_EQ(l.list.PairGroups().Size(), 2u);
}

TEST(BatchList, NameWithOnlyLeadingDotIsItsOwnStem) {
    OwnedList l;
    TRenInfo* rc = l.Add("/x/.bashrc");
    TRenInfo* rcOld = l.Add("/x/.bashrc.old");
    EXPECT_EQ(TBatchList::GroupKey(*rc), "/x/.bashrc");
    // ".bashrc.old" has the extension ".old" and so joins the group of ".bashrc".
    EXPECT_EQ(GroupNames(l.list, rcOld), (std::vector<std::string>{".bashrc", ".bashrc.old"}));
}

TEST(BatchList, RemoveHeadPromotesNextAndKeepsOtherFlags) {
    OwnedList l;
    TRenInfo* mp4 = l.Add("/x/a.mp4");
    TRenInfo* jpg = l.Add("/x/a.jpg");
    TRenInfo* wav = l.Add("/x/a.wav");
    ASSERT_TRUE(jpg->IsPairFollower);
    ASSERT_TRUE(wav->IsPairFollower);
    l.list.Remove(mp4);
    delete mp4;
    EXPECT_EQ(GroupNames(l.list, jpg), (std::vector<std::string>{"a.jpg", "a.wav"}));
    EXPECT_FALSE(jpg->IsPairFollower);
    EXPECT_TRUE(wav->IsPairFollower);
    EXPECT_EQ(l.list.Count(), 2);
    EXPECT_EQ(l.list.GetItem(0), jpg);
}

TEST(BatchList, GroupKeepsItsKeyWhenAScriptSetsTheHeadsFilename) {
    OwnedList l;
    TRenInfo* mp4 = l.Add("/x/a.mp4");
    TRenInfo* jpg = l.Add("/x/a.jpg");
    mp4->SetFilename("/y/other.mp4");
    EXPECT_EQ(mp4->CreatedFilename(), "/x/a.mp4");
    // The follower still finds its group, and a new member with the old stem joins it.
    EXPECT_EQ(GroupNames(l.list, jpg), (std::vector<std::string>{"a.mp4", "a.jpg"}));
    TRenInfo* wav = l.Add("/x/a.wav");
    EXPECT_TRUE(wav->IsPairFollower);
    EXPECT_EQ(l.list.PairGroups().Size(), 1u);
    l.list.Remove(jpg);
    delete jpg;
    EXPECT_EQ(GroupNames(l.list, wav), (std::vector<std::string>{"a.mp4", "a.wav"}));
}

TEST(BatchList, RemoveLastMemberDropsGroupAndDeleteFrees) {
    OwnedList l;
    TRenInfo* a = l.Add("/x/a.txt");
    TRenInfo* b = l.Add("/x/b.txt");
    EXPECT_EQ(l.list.PairGroups().Size(), 2u);
    l.list.Delete(a);
    EXPECT_EQ(l.list.PairGroups().Size(), 1u);
    EXPECT_EQ(l.list.Count(), 1);
    EXPECT_EQ(l.list.GetItem(0), b);
    // The path can be added again once it left the list.
    EXPECT_NO_THROW(l.Add("/x/a.txt"));
}

TEST(BatchList, GroupsStayFindableThroughManyRemovalsAndAdds) {
    // Enough groups that the index grows and removals shift entries of long probe runs;
    // each removal path (one item, a few, a sweep of many) and every freed slot reused.
    OwnedList l;
    std::map<std::string, std::vector<TRenInfo*>> model;  // key -> members in adding order
    auto add = [&](const std::string& stem, const char* ext) {
        TRenInfo* item = l.Add("/x/" + stem + ext);
        model["/x/" + stem].push_back(item);
    };
    auto drop = [&](TRenInfo* item) {
        auto& members = model[TBatchList::GroupKey(*item)];
        members.erase(std::find(members.begin(), members.end(), item));
        if (members.empty()) model.erase(TBatchList::GroupKey(*item));
    };
    auto expectModel = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(l.list.PairGroups().Size(), model.size());
        for (const auto& [key, members] : model) {
            const TRenInfoList* group = l.list.PairGroups().Find(key);
            ASSERT_NE(group, nullptr) << key;
            EXPECT_EQ(std::set<TRenInfo*>(group->begin(), group->end()),
                      std::set<TRenInfo*>(members.begin(), members.end()))
                << key;
        }
        size_t seen = 0;
        l.list.PairGroups().ForEach([&](std::string_view key, const TRenInfoList& group) {
            ++seen;
            EXPECT_TRUE(model.count(std::string(key))) << key;
            EXPECT_FALSE(group.empty()) << key;
        });
        EXPECT_EQ(seen, model.size());
        size_t pairs = 0;
        l.list.PairGroups().ForEachPair([&](const TRenInfoList& group) {
            ++pairs;
            EXPECT_GT(group.size(), 1u);
        });
        EXPECT_EQ(pairs, static_cast<size_t>(std::count_if(model.begin(), model.end(),
                                                           [](const auto& m) { return m.second.size() > 1; })));
    };
    for (int i = 0; i < 500; ++i) {
        add("f" + std::to_string(i), ".txt");
        if (i % 3 == 0) add("f" + std::to_string(i), ".xmp");
    }
    expectModel("added");
    std::vector<TRenInfo*> items = l.list.Items();
    for (size_t i = 0; i < items.size(); i += 7) {
        drop(items[i]);
        l.list.Delete(items[i]);
    }
    expectModel("single removals");
    std::vector<TRenInfo*> few, many;
    for (TRenInfo* item : l.list.Items()) {
        if (item->Filename.find("f1") != std::string::npos && few.size() < 20) few.push_back(item);
        else if (item->Extension() == ".xmp" || item->Filename.find('5') != std::string::npos) many.push_back(item);
    }
    ASSERT_GE(many.size(), 64u);
    for (TRenInfo* item : few) drop(item);
    EXPECT_EQ(l.list.DeleteWhere([&](const TRenInfo& i) { return std::count(few.begin(), few.end(), &i) > 0; }),
              static_cast<int32_t>(few.size()));
    expectModel("a few at once");
    for (TRenInfo* item : many) drop(item);
    EXPECT_EQ(l.list.DeleteWhere([&](const TRenInfo& i) { return std::count(many.begin(), many.end(), &i) > 0; }),
              static_cast<int32_t>(many.size()));
    expectModel("a sweep");
    l.list.Reserve(2000);  // the index made larger with groups in it
    expectModel("room made");
    for (int i = 0; i < 500; i += 5) add("f" + std::to_string(i), ".png");  // new groups and old ones
    expectModel("added again");
    EXPECT_THROW(l.Add(model.begin()->second.front()->Filename), EAlreadyInListException);
    expectModel("a path twice");
}

TEST(BatchList, EverPairedFromTheFirstGroupOfTwoUntilClear) {
    OwnedList l;
    l.Add("/x/a.jpg");
    l.Add("/x/b.jpg");
    l.Add("/x/a.b.jpg");  // the stem "/x/a.b" only begins like "/x/a"
    EXPECT_FALSE(l.list.PairGroups().EverPaired());
    TRenInfo* xmp = l.Add("/x/a.xmp");
    EXPECT_TRUE(l.list.PairGroups().EverPaired());
    l.list.Delete(xmp);
    EXPECT_TRUE(l.list.PairGroups().EverPaired());  // stays: it tells only that none was ever
    l.list.Clear();
    EXPECT_FALSE(l.list.PairGroups().EverPaired());
}

TEST(BatchList, RemoveOfUnknownItemRaisesAndChangesNothing) {
    OwnedList l;
    l.Add("/x/a.jpg");
    TRenInfo stranger("/x/a.png", true);  // same group key, not in the group
    TRenInfo other("/y/b.png", true);     // no group at all
    EXPECT_THROW(l.list.Remove(&stranger), EListIndexError);
    EXPECT_THROW(l.list.Remove(&other), EListIndexError);
    EXPECT_EQ(l.list.Count(), 1);
    EXPECT_EQ(l.list.PairGroups().Size(), 1u);
}

TEST(BatchList, RemoveAsksThumbnailCacheOnlyForItemsWithThumbnail) {
    std::vector<TRenInfo*> dropped;
    ThumbnailRemoveHandler() = [&](TRenInfo* i) { dropped.push_back(i); };
    OwnedList l;
    TRenInfo* a = l.Add("/x/a.jpg");
    TRenInfo* b = l.Add("/x/b.jpg");
    a->ThumbnailNumber = 7;
    l.list.Delete(a);
    l.list.Delete(b);
    ThumbnailRemoveHandler() = nullptr;
    EXPECT_EQ(dropped, (std::vector<TRenInfo*>{a}));
}

TEST(BatchList, IndexAccessAndMove) {
    OwnedList l;
    TRenInfo* a = l.Add("/x/a");
    TRenInfo* b = l.Add("/x/b");
    TRenInfo* c = l.Add("/x/c");
    EXPECT_THROW(l.list.GetItem(3), EListIndexError);
    EXPECT_THROW(l.list.GetItem(-1), EListIndexError);

    struct Case {
        int from, to;
        std::vector<TRenInfo*> order;
    } cases[] = {
        {0, 2, {b, c, a}},
        {2, 0, {c, a, b}},
        {1, 1, {a, b, c}},
        {-1, 0, {a, b, c}},
        {0, 3, {a, b, c}},
    };
    for (const Case& cs : cases) {
        TBatchList list;
        for (TRenInfo* i : {a, b, c}) list.Items().push_back(i);
        list.Move(cs.from, cs.to);
        EXPECT_EQ(list.Items(), cs.order) << cs.from << "->" << cs.to;
        list.Items().clear();  // not owned here
    }
}

TEST(BatchList, CheckedCountAndClear) {
    OwnedList l;
    l.Add("/x/a")->Checked = false;
    l.Add("/x/b");
    l.Add("/x/c");
    EXPECT_EQ(l.list.CheckedCount(), 2);
    l.list.Clear();
    EXPECT_EQ(l.list.Count(), 0);
    EXPECT_TRUE(l.list.PairGroups().Empty());
}

TEST(BatchList, CheckByMask) {
    const std::vector<std::string> names = {"IMG_1.JPG", "img_2.jpg", "notes.txt", "README", "jpg.doc"};
    struct Case {
        bool unselect, invert;
        std::string mask;
        bool regex;
        std::vector<bool> before, after;
    } cases[] = {
        // Select: matching unchecked items become checked, nothing else changes.
        {false, false, "jpg", false, {false, false, false, false, false}, {true, true, false, false, true}},
        {false, false, "*.jpg", false, {false, false, false, false, true}, {true, true, false, false, true}},
        // A name without a dot gets one, so "*.*" matches README.
        {false, false, "*.*", false, {false, false, false, false, false}, {true, true, true, true, true}},
        {false, false, "*.", false, {false, false, false, false, false}, {false, false, false, true, false}},
        // Unselect: every item ends up checked exactly when it does not match.
        {true, false, "*.jpg", false, {true, true, true, false, false}, {false, false, true, true, true}},
        // Invert selects what does not match.
        {false, true, "*.jpg", false, {false, false, false, false, false}, {false, false, true, true, true}},
        // Regular expressions are case-sensitive and match anywhere.
        {false, false, "jpg", true, {false, false, false, false, false}, {false, true, false, false, true}},
        {false, false, "^IMG_\\d", true, {false, false, false, false, false}, {true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        OwnedList l;
        for (size_t i = 0; i < names.size(); ++i) l.Add("/x.d/" + names[i])->Checked = c.before[i];
        l.list.CheckByMask(c.unselect, c.invert, c.mask, c.regex);
        std::vector<bool> got;
        for (TRenInfo* i : l.list.Items()) got.push_back(i->Checked);
        EXPECT_EQ(got, c.after) << "mask " << c.mask << (c.regex ? " (regex)" : "")
                                << (c.unselect ? " unselect" : "") << (c.invert ? " invert" : "");
    }
}

TEST(BatchList, CheckByMaskWithBadExpressionRaisesBeforeChanging) {
    OwnedList l;
    TRenInfo* a = l.Add("/x/a.jpg");
    a->Checked = false;
    EXPECT_THROW(l.list.CheckByMask(false, false, "([", true), Exception);
    EXPECT_FALSE(a->Checked);
}

namespace {

// A reader that notes when it is freed, that is, when its item is.
struct TFreedSpy : TMetaData {
    explicit TFreedSpy(int& freed) : freed_(freed) {}
    ~TFreedSpy() override { ++freed_; }
    int& freed_;
};

}  // namespace

TEST(BatchList, AListThatGoesFreesItsItems) {
    int freed = 0;
    {
        TBatchList list;
        for (const char* path : {"/x/a.jpg", "/x/a.xmp", "/x/b.txt"}) {
            auto* item = new TRenInfo(path, true);
            item->MetaReader = std::make_unique<TFreedSpy>(freed);
            list.Add(item);
        }
        // One taken out before the end stays with whoever took it.
        TRenInfo* taken = list.GetItem(2);
        list.Remove(taken);
        EXPECT_EQ(freed, 0);
        delete taken;
        EXPECT_EQ(freed, 1);
    }
    EXPECT_EQ(freed, 3);
}
