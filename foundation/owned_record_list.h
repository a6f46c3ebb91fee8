#pragma once
// A list that owns its records: Add hands a record over, destroying the list frees every one.

#include <cstdint>
#include <memory>
#include <vector>

template <typename Record>
class OwnedRecordList {
public:
    // The index of the new entry.
    int32_t Add(std::unique_ptr<Record> Value) {
        Records.push_back(std::move(Value));
        return static_cast<int32_t>(Records.size() - 1);
    }
    // The record at Index; nullptr outside the list.
    Record* Get(int32_t Index) const {
        if (Index < 0 || size_t(Index) >= Records.size())
            return nullptr;
        return Records[size_t(Index)].get();
    }
    int32_t Count() const { return static_cast<int32_t>(Records.size()); }

private:
    std::vector<std::unique_ptr<Record>> Records;
};
