#include "native/quol/stats_report.h"

#include <gst/webrtc/webrtc.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>

namespace quol {
namespace {

std::string valueText(const GValue* value) {
    if (G_VALUE_HOLDS_STRING(value)) {
        const gchar* text = g_value_get_string(value);
        return text ? text : "";
    }
    if (G_VALUE_HOLDS_BOOLEAN(value))
        return g_value_get_boolean(value) ? "true" : "false";
    if (G_VALUE_HOLDS_ENUM(value)) {
        GEnumClass* enumClass = static_cast<GEnumClass*>(g_type_class_ref(G_VALUE_TYPE(value)));
        const GEnumValue* item = g_enum_get_value(enumClass, g_value_get_enum(value));
        std::string text = item ? item->value_nick : std::to_string(g_value_get_enum(value));
        g_type_class_unref(enumClass);
        return text;
    }
    gchar* text = gst_value_serialize(value);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

std::string fieldText(const GstStructure* entry, const char* name) {
    const GValue* value = gst_structure_get_value(entry, name);
    return value ? valueText(value) : "";
}

struct CandidateIds {
    std::set<std::string> local;
    std::set<std::string> remote;
};

// Calls `visit` with every statistics entry of a reply (its fields that are structures).
template <typename Visit>
void forEachEntry(const GstStructure* reply, Visit visit) {
    const int fields = gst_structure_n_fields(reply);
    for (int index = 0; index < fields; ++index) {
        const GValue* value = gst_structure_get_value(reply, gst_structure_nth_field_name(reply, index));
        if (GST_VALUE_HOLDS_STRUCTURE(value))
            visit(gst_value_get_structure(value));
    }
}

std::string jsonString(const std::string& text) {
    std::string quoted = "\"";
    for (const unsigned char c : text) {
        switch (c) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                quoted += escaped;
            } else {
                quoted += static_cast<char>(c);
            }
        }
    }
    return quoted + "\"";
}

const StatsItem* findItem(const std::vector<StatsItem>& items, const std::string& type, const std::string& key) {
    for (const auto& item : items)
        if ((type.empty() || item.type == type) && item.key == key)
            return &item;
    return nullptr;
}

CandidateIds candidateIds(const GstStructure* reply) {
    CandidateIds ids;
    forEachEntry(reply, [&](const GstStructure* entry) {
        if (fieldText(entry, "type") != "candidate-pair")
            return;
        ids.local.insert(fieldText(entry, "local-candidate-id"));
        ids.remote.insert(fieldText(entry, "remote-candidate-id"));
    });
    return ids;
}

const RelayServerFacts* relayOf(const GstStructure* entry, const std::vector<RelayServerFacts>& relays) {
    const std::string url = fieldText(entry, "url");
    for (const auto& relay : relays)
        if (relay.address == url || relay.url == url)
            return &relay;
    return relays.size() == 1 ? &relays.front() : nullptr;
}

// What is known of a candidate's relay protocol and url: "" for a member left out.
std::string relayMember(const std::string& key, const std::string& value, const RelayServerFacts* relay) {
    if (key == "relayProtocol")
        return relay ? relay->protocol : value == "none" ? "" : value;
    if (key == "url" && relay)
        return relay->url;
    return value;
}

}  // namespace

std::vector<StatsItem> StatsReport::items(const GstStructure* reply, const std::vector<RelayServerFacts>& relays) {
    std::vector<StatsItem> result;
    if (!reply)
        return result;
    const CandidateIds ids = candidateIds(reply);
    // webrtcbin stamps entries on the pipeline clock; the program expects wall-clock time.
    const std::int64_t takenAt = g_get_real_time();
    forEachEntry(reply, [&](const GstStructure* entry) {
        StatsItem base;
        base.id = fieldText(entry, "id");
        base.type = fieldText(entry, "type");
        base.timestamp = takenAt;
        if (base.type == "local-candidate" || base.type == "remote-candidate") {
            if (ids.local.count(base.id))
                base.type = "local-candidate";
            else if (ids.remote.count(base.id))
                base.type = "remote-candidate";
        }
        const bool localRelay = base.type == "local-candidate" && fieldText(entry, "candidate-type") == "relay";
        const RelayServerFacts* relay = localRelay ? relayOf(entry, relays) : nullptr;
        const int entryFields = gst_structure_n_fields(entry);
        for (int field = 0; field < entryFields; ++field) {
            const char* name = gst_structure_nth_field_name(entry, field);
            const std::string key = name;
            if (key == "id" || key == "type" || key == "timestamp")
                continue;
            StatsItem item = base;
            item.key = StatsReport::memberName(key);
            item.value = relayMember(item.key, valueText(gst_structure_get_value(entry, name)), relay);
            if (item.value.empty() && item.key == "relayProtocol")
                continue;
            if (item.key == "address") {
                StatsItem ip = item;
                ip.key = "ip";
                result.push_back(std::move(ip));
            }
            result.push_back(std::move(item));
        }
    });
    return result;
}

std::string StatsReport::memberName(const std::string& webrtcbinName) {
    std::string name;
    bool upper = false;
    for (const char c : webrtcbinName) {
        if (c == '-' || c == '_') {
            upper = !name.empty();
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return name;
}

void StatsReport::complete(std::vector<StatsItem>& items) {
    const std::int64_t now = g_get_real_time();
    const StatsItem* pair = findItem(items, "candidate-pair", "localCandidateId");
    if (pair && !findItem(items, "transport", "selectedCandidatePairId")) {
        const StatsItem* transport = nullptr;
        for (const auto& item : items)
            if (item.type == "transport") {
                transport = &item;
                break;
            }
        const std::string transportId = transport ? transport->id : "transport";
        items.push_back(StatsItem{transportId, now, "transport", "selectedCandidatePairId", pair->id});
    }
    std::string json = "{\"stats\":[";
    for (std::size_t index = 0; index < items.size(); ++index) {
        const StatsItem& item = items[index];
        json += (index ? "," : "") + std::string("{\"id\":") + jsonString(item.id) +
                ",\"memberName\":" + jsonString(item.key) + ",\"value\":" + jsonString(item.value) + "}";
    }
    json += "]}";
    items.push_back(StatsItem{"report", now, "report", "report", std::move(json)});
}

}  // namespace quol
