#pragma once
// The get/set pair the older address-book classes expose over each of their fields.
#define ZR_ACCESSOR_PAIR(Type, Name, field)            \
    const Type& get##Name() const { return field; }    \
    void set##Name(const Type& value) { field = value; }
