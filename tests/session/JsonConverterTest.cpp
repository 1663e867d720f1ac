#include "session/MereonRtti.h"
#include "support/DatabaseTest.h"

#include <QJsonDocument>

namespace {

QJsonValue Json(const QByteArray& text)
{
    return QJsonDocument::fromJson('[' + text + ']').array().at(0);
}

enum class Side
{
    Debit,
    Credit
};
QStringList EnumNames(Side)
{
    return {"Debit", "Credit"};
}

struct Line
{
    Extended Amount = 0;
    Side Kind = Side::Debit;

    static constexpr auto Fields() { return std::tuple{Field{"Amount", &Line::Amount}, Field{"Kind", &Line::Kind}}; }
    QJsonValue MembersToJson() const { return TMereonRtti::WriteMembers(*this, Fields()); }
    void MembersFromJson(const QJsonValue& json) { TMereonRtti::ReadMembers(*this, json, Fields()); }
    QJsonObject AsMereonJson() const { return {{"value", double(Amount)}}; }
    void FromMereonJson(const QJsonObject& json) { Amount = json["value"].toDouble(); }
};

struct Voucher
{
    Tu_session* Session = nullptr;
    DateTime Day;
    std::optional<int> Number;
    QStringList Notes;
    QMap<int, QString> Names;
    std::vector<Line> Lines;
    std::unique_ptr<Line> Fee = std::make_unique<Line>();

    static constexpr auto Fields()
    {
        return std::tuple{Field{"Session", &Voucher::Session}, Field{"Day", &Voucher::Day},
                          Field{"Number", &Voucher::Number},   Field{"Notes", &Voucher::Notes},
                          Field{"Names", &Voucher::Names},     Field{"Lines", &Voucher::Lines},
                          Field{"Fee", &Voucher::Fee}};
    }
    QJsonValue MembersToJson() const { return TMereonRtti::WriteMembers(*this, Fields()); }
    void MembersFromJson(const QJsonValue& json) { TMereonRtti::ReadMembers(*this, json, Fields()); }
};

TEST(JsonConverter, WalksNestedMembersBothWays)
{
    const QJsonValue json = Json(R"({"Session": {}, "Day": "31/03/2024", "Number": 7, "Notes": [{"val": "a"}],
        "Names": [{"key": 2, "val": "b"}], "Lines": [{"Amount": 0.1, "Kind": "Credit"}],
        "Fee": {"Amount": 3, "Kind": "Debit"}})");
    Voucher voucher;
    TMereonRtti::DeSerialize(voucher, json);
    EXPECT_EQ(voucher.Lines.at(0).Amount, 0.1L);
    EXPECT_EQ(voucher.Day, DateTime::FromDate(2024, 3, 31));

    TMereonRtti::DeSerialize(voucher, Json(R"({"Day": 45382.5, "Lines": null})"));
    EXPECT_EQ(voucher.Day.Hour(), 12);
    EXPECT_EQ(TMereonRtti::serialize(voucher), json);
}

TEST(JsonConverter, UsesAnOwnFormOnlyWhenAsked)
{
    std::vector<Line> lines;
    TMereonRtti::DeSerialize(lines, Json(R"([{"value": 2}])"), true);
    EXPECT_EQ(TMereonRtti::serialize(lines, true), Json(R"([{"value": 2}])"));
    EXPECT_EQ(TMereonRtti::serialize(lines), Json(R"([{"Amount": 2, "Kind": "Debit"}])"));
}

TEST(JsonConverter, RefusesTheWrongShape)
{
    Voucher voucher;
    for (const char* text : {"[]", R"({"Day": "soon"})", R"({"Day": 1e300})", R"({"Lines": {}})", R"({"Number": []})",
                             R"({"Fee": {"Kind": "Other"}})"})
        EXPECT_THROW(TMereonRtti::DeSerialize(voucher, Json(text)), Exception) << text;
}

TEST(JsonConverter, SampleRequestsAreWellFormed)
{
    for (const auto sample : {TMereonRtti::GetBillPaymentTemplate, TMereonRtti::GetBillPNPaymentTemplate,
                              TMereonRtti::GetPaymentVoucherTemplate, TMereonRtti::GetQuickVoucherTemplate})
        EXPECT_FALSE(sample().isEmpty());
}

using QueryJson = DatabaseTest;

TEST_F(QueryJson, HasNumbersAndTexts)
{
    Tconnection db(EmptyDatabase());
    EXPECT_EQ(TMereonRtti::serialize(
                  db.Query("select 1 as n, 2.50 as x, '3' as t, date('2024-03-31') as d, date(null) as e")),
              Json(R"([{"n": 1, "x": 2.5, "t": "3", "d": "31/03/2024", "e": ""}])"));
    EXPECT_EQ(TMereonRtti::serialize(db.Query("select 1 from dual where false")), Json("[]"));
}

}  // namespace
