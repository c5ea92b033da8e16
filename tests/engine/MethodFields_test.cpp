// Every kind's one field list drives all four stored forms: what a form writes, the same
// form reads back to the same values.
#include <gtest/gtest.h>

#include "BatchMethodRegistry.h"
#include "BatchMethod_NewCase.h"
#include "BatchMethod_Renumber.h"
#include "BatchMethod_Timestamp.h"

namespace morv {
namespace {

TEST(MethodFields, EveryKindRoundTripsThroughBothForms) {
    for (const TBatchMethodKind& kind : BatchMethodKinds()) {
        // A new method is first read back once, so load-time defaults are in place.
        std::unique_ptr<TBatchMethod> a = kind.Factory();
        a->Description = "desc";
        a->LoadFromJSON(a->SaveToJSON());
        const TJSON json = a->SaveToJSON();
        EXPECT_EQ(json.value("methodname", ""), kind.Id);
        std::unique_ptr<TBatchMethod> b = kind.Factory();
        b->LoadFromJSON(json);
        EXPECT_EQ(b->SaveToJSON().dump(), json.dump()) << kind.Id;

        TMethodValues first;
        a->SaveToStrings(first);
        a->LoadFromStrings(first);
        TMethodValues values;
        a->SaveToStrings(values);
        std::unique_ptr<TBatchMethod> c = kind.Factory();
        c->LoadFromStrings(values);
        TMethodValues again;
        c->SaveToStrings(again);
        EXPECT_EQ(again.Entries(), values.Entries()) << kind.Id;
    }
}

TEST(MethodFields, FormSpecificFields) {
    // JSON keeps a New Case pattern only for the pattern location; the older form always.
    TBatchMethodNewCase nc;
    nc.NewCaseLocation = TNewCaseLocation::all;
    nc.Pattern = "x";
    EXPECT_FALSE(nc.SaveToJSON().contains("pattern"));
    TMethodValues v;
    nc.SaveToStrings(v);
    EXPECT_EQ(v.Value("pattern"), "x");
    EXPECT_EQ(v.Value("casetype"), "lowercase");

    // The older Renumber form has one number for both modes.
    TBatchMethodRenumber rn;
    TMethodValues rv;
    rv.SetValue("newnumber", "7");
    rn.LoadFromStrings(rv);
    EXPECT_EQ(rn.NewNumber, 7);
    EXPECT_EQ(rn.NumberDifference, 7);

    // Timestamp parts are written only when the change uses them.
    TBatchMethodTimestamp ts;
    ts.Change = TTimestampChange::absolute;
    EXPECT_TRUE(ts.SaveToJSON().contains("year"));
    ts.Change = TTimestampChange::now;
    EXPECT_FALSE(ts.SaveToJSON().contains("year"));
}

}  // namespace
}  // namespace morv
