/*
 * Checks how a mail record is laid out on the wire and how a pushed buffer of mail records is read
 * into the list. FillMail sets each field and appends the same value to the expected bytes in one
 * pass, so the object and its expected record are built together and each field gets its own
 * value. The list test then reads a buffer of two records behind a mail that is already there.
 */
#include "UMails.h"

#include "ModelTestUtils.h"
#include "TestRecordBytes.h"

#include <gtest/gtest.h>

using namespace ModelTest;

namespace {

// Every field of TMailItem in the wire order of its table, each with its own value.
void FillMail(TMailItem& X, TRecordBytes& B)
{
    B.Str(X.content, "content#1");
    B.I32(X.cType, 1002);
    B.F64(X.dt, 45003.75);
    B.F64(X.dtEnd, 45004.75);
    B.F64(X.dtStart, 45005.75);
    B.I32(X.FId, 1006);
    B.I32(X.itype, 1007);
    B.Str(X.mailfrom, "mailfrom#8");
    B.Str(X.mailto, "mailto#9");
    B.Str(X.remark, "remark#10");
    B.I32(X.sendok, 1011);
    B.I32(X.state, -1012);
    B.Str(X.subject, "subject#13");
}

} // namespace

TEST(TMailItem, RecordHoldsEveryFieldInWireOrder)
{
    TMailItem Mail;
    TRecordBytes Expected;
    FillMail(Mail, Expected);
    ExpectRecordRoundTrip(Mail, Expected.Bytes());
}

// Pushed mails are appended behind the ones already shown; a cut-off push adds none.
TEST(TMails, PushesAppendAndACutOffPushAddsNothing)
{
    TRecordBytes Golden;
    TMailItem First;
    FillMail(First, Golden);
    TMailItem Second;
    Second.subject = "S2";
    const std::string Bytes = Golden.Bytes() + RecordOf(Second);

    TMails Mails;
    Mails.Add()->subject = "old";
    ASSERT_TRUE(Mails.ReadFromBuf(Bytes.data(), Bytes.size()));
    ASSERT_EQ(Mails.GetCount(), 3);
    EXPECT_EQ(Mails.GetItem(0)->subject, "old");
    EXPECT_EQ(Mails.GetItem(1)->subject, "subject#13");
    EXPECT_EQ(Mails.GetItem(1)->content, "content#1");
    EXPECT_EQ(Mails.GetItem(2)->subject, "S2");
    EXPECT_EQ(RecordOf(*Mails.GetItem(1)), Golden.Bytes());

    EXPECT_FALSE(Mails.ReadFromBuf(Bytes.data(), Bytes.size() - 5));
    EXPECT_EQ(Mails.GetCount(), 3);
    // GetItem checks its index: 3 and -1 lie outside the three items, and both throw.
    EXPECT_THROW(Mails.GetItem(3), std::out_of_range);
    EXPECT_THROW(Mails.GetItem(-1), std::out_of_range);
}
