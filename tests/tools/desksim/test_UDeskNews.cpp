// The desk's deposit page: the form alone, and a request shown back only as a number of a known kind.

#include "UDeskNews.h"

#include <gtest/gtest.h>

namespace {

// Builds the desk's deposit page from each query string. Every page must keep its title and a GET
// form back to /pay/deposit, and an answer line may appear only when the query warrants one. No
// page may ever carry a script tag.
TEST(UDeskNews, TheDepositPageShowsBackOnlyAValidRequest)
{
    struct TCase
    {
        const char* Query;
        const char* Answer; // empty: no answer line
    };
    // Valid amounts come back with two decimals, 100 as 100.00 and 2.5 as 2.50, while a negative
    // amount, 1e9, the kind "all" and encoded markup all get the same refusal.
    const TCase Cases[] = {
        { "", "" },
        { "kind=in&amount=100", "<p id=\"answer\">入金申请已收到 Request received: 100.00</p>" },
        { "kind=out&amount=2.5", "<p id=\"answer\">出金申请已收到 Request received: 2.50</p>" },
        { "kind=in&amount=-1", "<p id=\"answer\">金额无效 Invalid amount</p>" },
        { "kind=in&amount=1e9", "<p id=\"answer\">金额无效 Invalid amount</p>" },
        { "kind=all&amount=5", "<p id=\"answer\">金额无效 Invalid amount</p>" },
        { "kind=in&amount=%3Cscript%3E", "<p id=\"answer\">金额无效 Invalid amount</p>" },
    };
    for (const TCase& C : Cases) {
        const std::string Page = TDeskNews::DepositPage(C.Query);
        EXPECT_NE(Page.find(std::string("<title>") + TDeskNews::DepositTitle + "</title>"), std::string::npos);
        EXPECT_NE(Page.find("<form method=\"get\" action=\"/pay/deposit\">"), std::string::npos);
        if (*C.Answer)
            EXPECT_NE(Page.find(C.Answer), std::string::npos) << C.Query;
        else
            EXPECT_EQ(Page.find("id=\"answer\""), std::string::npos) << C.Query;
        // This is checked for every case, so the percent-encoded script in the last query must not
        // come back decoded.
        EXPECT_EQ(Page.find("<script"), std::string::npos) << C.Query;
    }
}

} // namespace
