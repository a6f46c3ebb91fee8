#include "tools/localservice/address_book_routes.h"

#include "tools/localservice/account_routes.h"
#include "tools/localservice/state_operation.h"
#include "tools/localservice/web_answers.h"

namespace {

// What one request may see of the book of its bearer.
struct BookView {
    LocalServiceState& state;
    QString owner;
    bool onlineOnly = false;
    bool withoutDefaultGroup = false;

    bool online(const ordered_json& computer) const {
        const ComputerRecord* known = state.computers.find(QString::fromStdString(computer.value("id_remote", "")));
        return known && known->connection != 0;
    }

    // The computer as answered: live online state, integers as the switch wants them.
    ordered_json answered(const ordered_json& stored) const {
        ordered_json computer = stored;
        computer["is_host_connected"] = online(stored) ? "1" : "0";
        return typed(std::move(computer));
    }

    ordered_json typed(ordered_json object) const {
        return WithIntegers(std::move(object), kBookIntegerMembers, state.switches.numbersAsText);
    }

    std::vector<const BookGroup*> groups() const {
        std::vector<const BookGroup*> shown = state.addressBook.groupsOf(owner);
        if (withoutDefaultGroup)
            std::erase_if(shown, [](const BookGroup* group) { return group->isDefault; });
        return shown;
    }

    ordered_json computersOf(const BookGroup& group, const std::function<bool(const ordered_json&)>& wanted) const {
        ordered_json computers = ordered_json::array();
        for (const ordered_json& computer : group.computers)
            if ((!onlineOnly || online(computer)) && wanted(computer))
                computers.push_back(answered(computer));
        return computers;
    }

    ordered_json liteGroup(const BookGroup& group, size_t computers) const {
        return typed({{"id_group", group.members.value("id_group", "")},
                      {"name_group", group.members.value("name_group", "")},
                      {"num_computers", std::to_string(computers)}});
    }
};

bool Everything(const ordered_json&) { return true; }

using BookHandler = HttpAnswer (*)(const BookView&, const ServiceRequest&);

// A GET of the bearer's book; 401 without a live token.
void AddBookOperation(HttpRouteTable& routes, LocalServiceState& state, const QString& path, BookHandler handler,
                      PathMatch match = PathMatch::Exact) {
    RouteHandler route = [&state, handler](const ServiceRequest& request, const AnswerSink& sink) {
        const ServiceAccount* account = BearerAccount(state.accounts, request);
        if (!account)
            return sink(Unauthorized());
        const BookView view{.state = state,
                            .owner = BookOwner(*account),
                            .onlineOnly = QueryValue(request, QStringLiteral("online")) == QStringLiteral("1"),
                            .withoutDefaultGroup =
                                QueryValue(request, QStringLiteral("notindefgroup")) == QStringLiteral("1")};
        sink(handler(view, request));
    };
    if (match == PathMatch::Prefix)
        routes.addPrefix(QStringLiteral("GET"), path, std::move(route));
    else
        routes.add(QStringLiteral("GET"), path, std::move(route));
}

HttpAnswer AnswerGroupsLite(const BookView& view, const ServiceRequest& request) {
    const bool ultra = QueryValue(request, QStringLiteral("ultra")) == QStringLiteral("true");
    ordered_json groups = ordered_json::array();
    for (const BookGroup* group : view.groups()) {
        if (ultra)
            groups.push_back({{"id_group", group->members.value("id_group", "")},
                              {"name_group", group->members.value("name_group", "")}});
        else
            groups.push_back(view.liteGroup(*group, view.computersOf(*group, Everything).size()));
    }
    return JsonAnswer({{"groups", groups}});
}

HttpAnswer AnswerGroupComputers(const BookView& view, const ServiceRequest& request) {
    const QString idGroup = request.path.section(QLatin1Char('/'), -1);
    const BookGroup* group = view.state.addressBook.group(view.owner, idGroup);
    if (!group)
        return NotFound();
    return JsonAnswer({{"computers", view.computersOf(*group, Everything)}});
}

bool Matches(const ordered_json& computer, const QString& text) {
    for (const char* member : {"name", "pc_name", "id_remote", "description", "computer_descr"})
        if (QString::fromStdString(computer.value(member, "")).contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

HttpAnswer AnswerSearch(const BookView& view, const ServiceRequest& request) {
    const std::optional<QString> text = DecodeSearchFilter(QueryValue(request, QStringLiteral("filter")));
    if (!text)
        return BadRequest();
    ordered_json computers = ordered_json::array();
    ordered_json groups = ordered_json::array();
    for (const BookGroup* group : view.groups()) {
        const ordered_json found = view.computersOf(*group, [&](const ordered_json& computer) { return Matches(computer, *text); });
        if (found.empty())
            continue;
        computers.insert(computers.end(), found.begin(), found.end());
        groups.push_back(view.liteGroup(*group, found.size()));
    }
    return JsonAnswer({{"computers", computers}, {"groups", groups}});
}

HttpAnswer AnswerGroupsDetail(const BookView& view, const ServiceRequest&) {
    ordered_json groups = ordered_json::array();
    for (const BookGroup* group : view.groups()) {
        ordered_json detailed = view.typed(group->members);
        detailed["computers"] = view.computersOf(*group, Everything);
        groups.push_back(std::move(detailed));
    }
    return JsonAnswer({{"groups", groups}});
}

}  // namespace

void AddAddressBookRoutes(HttpRouteTable& routes, LocalServiceState& state) {
    AddBookOperation(routes, state, QStringLiteral("/rest/api/groupslite"), &AnswerGroupsLite);
    AddBookOperation(routes, state, QStringLiteral("/rest/api/computers/group/"), &AnswerGroupComputers, PathMatch::Prefix);
    AddBookOperation(routes, state, QStringLiteral("/rest/api/computers"), &AnswerSearch);
    AddBookOperation(routes, state, QStringLiteral("/rest/api/groups/"), &AnswerGroupsDetail);
}
