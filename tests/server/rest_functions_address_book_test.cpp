// The web API client's address-book operations against the local service: the groups and
// computers of an operator's book with the account token, the search filter on the wire, and
// answers whose arrays are missing or whose members have the wrong type.

#include "local_web_api_fixture.h"

#include "server/rest_functions.h"
#include "tools/localservice/address_book.h"
#include "tools/localservice/local_service_core.h"

#include <nlohmann/json.hpp>

namespace {

using ordered_json = nlohmann::ordered_json;

const ServiceAccount kOperator{.username = "ada@example.test", .password = "pw-ada", .roles = "admin",
                               .idUser = "11", .idMasterAccount = "7"};

QByteArray Json(const ordered_json& value) { return QByteArray::fromStdString(value.dump()); }

// A client object on the account base with an account token.
struct BookClient : TRestFunctions2_0 {
    BookClient(const QString& accountBase, const QString& token) {
        SetHostURL(accountBase);
        setAccessTokenRestApi(token);
    }
};

class RestFunctionsAddressBookTest : public LocalWebApiTest {
protected:
    void SetUp() override {
        LocalWebApiTest::SetUp();
        Service.onServiceThread([](LocalServiceCore& core) { core.state().accounts.add(kOperator); });
        const ordered_json book = {
            {"groups",
             {{{"owner", "7"}, {"id_group", "1"}, {"name_group", "Büro"}, {"address_group", "Hof 1"},
               {"phone_number", "1"}, {"phone_number_group", "2"},
               {"computers",
                {{{"id_remote", "123456789"}, {"name", "Empfang Jürgen"}, {"pc_name", "PC1"}, {"description", "Tresen"},
                  {"computer_descr", "old"}, {"is_protected", 1}, {"status", "1"}, {"service_remote", 0},
                  {"mac_address", "AA"}}}}},
              {{"owner", "7"}, {"id_group", "2"}, {"name_group", "Lab"}, {"default", "1"},
               {"computers", {{{"id_remote", "555555555"}, {"name", "Lab box"}}}}},
              {{"owner", "9"}, {"id_group", "3"}, {"name_group", "Other"},
               {"computers", {{{"id_remote", "666666666"}, {"name", "Jürgen elsewhere"}}}}}}}};
        auto groups = ParseAddressBookFixture(Json(book));
        ASSERT_TRUE(groups.has_value());
        Service.onServiceThread([&](LocalServiceCore& core) { core.state().addressBook.set(std::move(*groups)); });
        TRestFunctions2_0 login;
        login.SetHostURL(AccountBase());
        ASSERT_TRUE(login.TestLogin(kOperator.username, kOperator.password));
        Token = login.AccessTokenRestApi();
    }

    QString Token;
};

TEST_F(RestFunctionsAddressBookTest, BookOfTheOperatorWithTheAccountToken) {
    BookClient rest(AccountBase(), Token);
    const TGroup2_0List groups = rest.getOnlyGroups(0, 0);
    ASSERT_TRUE(groups.has_value());
    ASSERT_EQ(groups->size(), 2u) << "the other book's group is not shown";
    EXPECT_EQ(groups->at(0).name_group, "Büro");
    EXPECT_EQ(groups->at(0).num_computers, 1);
    EXPECT_EQ(LastRequest().query, "online=0&notindefgroup=0");
    EXPECT_EQ(Header(LastRequest(), "Authorization"), "Bearer " + Token.toLatin1());
    EXPECT_EQ(rest.getOnlyGroups(0, 1)->size(), 1u) << "without the default group";

    for (const bool numbersAsText : {false, true}) {
        Service.onServiceThread([numbersAsText](LocalServiceCore& core) { core.state().switches.numbersAsText = numbersAsText; });
        const TComputer2_0List computers = rest.getComputerByGroupID("1", 0);
        EXPECT_EQ(LastRequest().path, "/rest/api/computers/group/1");
        EXPECT_EQ(LastRequest().query, "online=0");
        ASSERT_TRUE(computers.has_value());
        ASSERT_EQ(computers->size(), 1u);
        const TComputer2_0& computer = computers->front();
        EXPECT_EQ(computer.id_remote, "123456789");
        EXPECT_EQ(computer.name, "Empfang Jürgen");
        EXPECT_EQ(computer.description, "Tresen");
        EXPECT_EQ(computer.is_protected, 1);
        EXPECT_EQ(computer.status, 1);
        EXPECT_EQ(computer.is_host_connected, 0) << "not logged in on the signalling service";
        EXPECT_EQ(computer.mac_address, "AA");
        EXPECT_TRUE(computer.cpu.isEmpty()) << "a member the element lacks stays empty";
    }

    const TListCostResult found = rest.getComputerByFilterString("jürgen", 0, 0);
    ASSERT_TRUE(found.ComputerList && found.GroupList);
    ASSERT_EQ(found.ComputerList->size(), 1u);
    EXPECT_EQ(found.ComputerList->front().id_remote, "123456789");
    ASSERT_EQ(found.GroupList->size(), 1u);
    EXPECT_EQ(found.GroupList->front().id_group, "1");

    EXPECT_FALSE(rest.getComputerByGroupID("3", 0).has_value()) << "a group of another book";
    EXPECT_EQ(rest.getErrID(), "EXCEPT");
    EXPECT_EQ(rest.GetstatusCode(), 404);

    BookClient stranger(AccountBase(), Token);
    stranger.setAccessTokenRestApi("not-a-token");
    EXPECT_FALSE(stranger.getOnlyGroups(0, 0).has_value());
    EXPECT_EQ(stranger.GetStatusDescription(), "Token expired or not enough permissions");
}

TEST_F(RestFunctionsAddressBookTest, SearchFilterIsBase64UrlOfItsUtf8WithoutPadding) {
    const std::pair<QString, QString> cases[] = {
        {"a", "YQ"},            // two characters of padding left out
        {"ab", "YWI"},          // one left out
        {"abc", "YWJj"},        // none needed
        {"Müller", "TcO8bGxlcg"},
        {"日本", "5pel5pys"},
        {">>>", "Pj4-"},        // "+" of the standard alphabet
        {"???", "Pz8_"},        // "/" of the standard alphabet
        {"", ""},
    };
    BookClient rest(AccountBase(), Token);
    for (const auto& [filter, encoded] : cases) {
        rest.getComputerByFilterString(filter, 1, 0);
        EXPECT_EQ(LastRequest().query, "filter=" + encoded + "&online=1&notindefgroup=0") << filter.toStdString();
    }
}

TEST_F(RestFunctionsAddressBookTest, MissingGroupsIsAnEmptyListWhileMissingComputersIsNoList) {
    const struct {
        const char* name;
        QString path;
        QByteArray answer;
        bool groupsCame, computersCame;
        QString errId;
    } cases[] = {
        {"groups missing", "/rest/api/groupslite", R"({"other":[]})", true, false, ""},
        {"groups empty", "/rest/api/groupslite", R"({"groups":[]})", true, false, ""},
        {"groups not an array", "/rest/api/groupslite", R"({"groups":"x"})", false, false, "EXCEPT"},
        {"computers missing", "/rest/api/computers/group/1", R"({"other":[]})", false, false, "EXCEPT"},
        {"computers empty", "/rest/api/computers/group/1", R"({"computers":[]})", false, true, ""},
        {"search without groups", "/rest/api/computers", R"({"computers":[]})", false, false, "EXCEPT"},
        {"search without computers", "/rest/api/computers", R"({"groups":[]})", false, false, "EXCEPT"},
        {"search with both", "/rest/api/computers", R"({"computers":[],"groups":[]})", true, true, ""},
    };
    for (const auto& test : cases) {
        Service.clearOverrides();
        Answer("GET", test.path, test.answer);
        BookClient rest(AccountBase(), Token);
        bool groupsCame = false, computersCame = false;
        if (test.path.endsWith("groupslite")) {
            groupsCame = rest.getOnlyGroups(0, 0).has_value();
        } else if (test.path.endsWith("/1")) {
            computersCame = rest.getComputerByGroupID("1", 0).has_value();
        } else {
            const TListCostResult found = rest.getComputerByFilterString("x", 0, 0);
            groupsCame = found.GroupList.has_value();
            computersCame = found.ComputerList.has_value();
        }
        EXPECT_EQ(groupsCame, test.groupsCame) << test.name;
        EXPECT_EQ(computersCame, test.computersCame) << test.name;
        EXPECT_EQ(rest.getErrID(), test.errId) << test.name;
    }
}

TEST_F(RestFunctionsAddressBookTest, ElementsOfTheWrongShapeFailTheWholeList) {
    const std::pair<const char*, ordered_json> cases[] = {
        {"integer member as a word", {{"id_remote", "1"}, {"is_protected", "yes"}}},
        {"integer member beyond 32 bits", {{"id_remote", "1"}, {"status", 1099511627776}}},
        {"integer member as a fraction", {{"id_remote", "1"}, {"service_remote", 1.5}}},
        {"text member as an object", {{"id_remote", {{"a", "b"}}}}},
        {"text member as an array", {{"name", {"a"}}}},
        {"element not an object", "just text"},
    };
    for (const auto& [name, element] : cases) {
        Answer("GET", "/rest/api/computers/group/1",
               Json({{"computers", {{{"id_remote", "first"}}, element}}}));
        BookClient rest(AccountBase(), Token);
        EXPECT_FALSE(rest.getComputerByGroupID("1", 0).has_value()) << name;
        EXPECT_EQ(rest.getErrID(), "EXCEPT") << name;
    }
    Answer("GET", "/rest/api/groupslite", Json({{"groups", {{{"id_group", "1"}, {"num_computers", "many"}}}}}));
    BookClient rest(AccountBase(), Token);
    EXPECT_FALSE(rest.getOnlyGroups(0, 0).has_value());
}

TEST_F(RestFunctionsAddressBookTest, BareGroupListsRawAndRead) {
    BookClient rest(AccountBase(), Token);
    ASSERT_TRUE(rest.getOnlyGroups2());
    EXPECT_EQ(LastRequest().query, "ultra=true");
    EXPECT_EQ(rest.JsonResultTXT(),
              R"({"groups":[{"id_group":"1","name_group":"Büro"},{"id_group":"2","name_group":"Lab"}]})");

    ASSERT_TRUE(rest.getOnlyGroups());
    ASSERT_EQ(rest.GroupLiteList().size(), 2u);
    EXPECT_EQ(rest.GroupLiteList()[0].name_group, "Büro");

    Answer("GET", "/rest/api/groupslite", R"({"groups":[]})");
    EXPECT_FALSE(rest.getOnlyGroups()) << "no groups is no success";
    EXPECT_EQ(rest.getErrID(), "");
    Answer("GET", "/rest/api/groupslite", R"({"groups":[{"id_group":"1"}]})");
    EXPECT_FALSE(rest.getOnlyGroups());
    EXPECT_EQ(rest.getErrID(), "EXCEPT") << "a name missing";
    EXPECT_TRUE(rest.GroupLiteList().empty());

    Answer("GET", "/rest/api/groupslite", "{}", 401);
    EXPECT_FALSE(rest.getOnlyGroups2());
    EXPECT_EQ(rest.getErrID(), "EXCEPT");
    EXPECT_TRUE(rest.JsonResultTXT().isEmpty());
}

TEST_F(RestFunctionsAddressBookTest, GroupDetailsTakeWhatReadsAndStopAtTheFirstFault) {
    BookClient rest(AccountBase(), Token);
    rest.setToken(Token);
    const TGroupDetailList groups = rest.getGroupsDetail();
    EXPECT_EQ(Header(LastRequest(), "Authorization"), "Bearer " + Token.toLatin1());
    ASSERT_TRUE(groups.has_value());
    ASSERT_EQ(groups->size(), 2u);
    const TGroupDetail& office = groups->front();
    EXPECT_EQ(office._name, "Büro");
    EXPECT_EQ(office._address, "Hof 1");
    EXPECT_EQ(office._phone_number, "2") << "the group's own number wins";
    ASSERT_EQ(office._computers.size(), 1u);
    EXPECT_EQ(office._computers[0]._customName, "Empfang Jürgen");
    EXPECT_EQ(office._computers[0]._name, "PC1");
    EXPECT_EQ(office._computers[0]._description, "Tresen") << "description after computer_descr";
    EXPECT_EQ(office._computers[0]._is_protected, 1);

    Answer("GET", "/rest/api/groups/",
           Json({{"groups",
                  {{{"id_group", "1"},
                    {"computers", {{{"id_computer", "a"}, {"version_remote", nullptr}}, {{"pc_status", "busy"}}}}},
                   {{"id_group", "2"}}}}}));
    const TGroupDetailList partial = rest.getGroupsDetail();
    ASSERT_TRUE(partial.has_value());
    ASSERT_EQ(partial->size(), 1u) << "the list ends at the computer that does not read";
    ASSERT_EQ(partial->front()._computers.size(), 1u);
    EXPECT_EQ(partial->front()._computers[0]._version_remote, "");
    EXPECT_EQ(rest.getErrID(), "");

    Answer("GET", "/rest/api/groups/", R"({"other":1})");
    EXPECT_FALSE(rest.getGroupsDetail().has_value());
    Answer("GET", "/rest/api/groups/", "not json");
    EXPECT_FALSE(rest.getGroupsDetail().has_value());
    EXPECT_EQ(rest.getErrID(), "EXCEPT");
}

}  // namespace
