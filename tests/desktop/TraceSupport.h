#pragma once
// Reads a --trace file for the tests that check it from outside: one JSON object a line, each
// with a number "t" and a text "ev". A line that is not such an object is reported, with its
// number, as a test failure.

#include "ProcessSupport.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace tracetest
{

struct Trace
{
    std::vector<rapidjson::Document> records;
    std::string text; // the file as it is

    // The records of kind `ev`, in order.
    std::vector<const rapidjson::Document*> of(const std::string& ev) const
    {
        std::vector<const rapidjson::Document*> found;
        for (const rapidjson::Document& record : records)
            if (ev == record["ev"].GetString())
                found.push_back(&record);
        return found;
    }
    // The kinds of every record, in order.
    std::vector<std::string> kinds() const
    {
        std::vector<std::string> all;
        for (const rapidjson::Document& record : records)
            all.emplace_back(record["ev"].GetString());
        return all;
    }
    // Index of the first record of kind `ev` at or after `from`, or records.size().
    size_t find(const std::string& ev, size_t from = 0) const
    {
        for (size_t i = from; i < records.size(); ++i)
            if (ev == records[i]["ev"].GetString())
                return i;
        return records.size();
    }
};

inline Trace read(const std::string& path)
{
    Trace trace;
    trace.text = processtest::slurp(path);
    size_t start = 0;
    int line = 0;
    while (start < trace.text.size())
    {
        ++line;
        size_t end = trace.text.find('\n', start);
        if (end == std::string::npos)
        {
            ADD_FAILURE() << path << ": line " << line << " has no end of line (not flushed whole?)";
            end = trace.text.size();
        }
        const std::string text = trace.text.substr(start, end - start);
        start = end + 1;
        rapidjson::Document record;
        record.Parse(text.c_str(), text.size());
        if (record.HasParseError() || !record.IsObject() || !record.HasMember("t") || !record["t"].IsNumber() ||
            !record.HasMember("ev") || !record["ev"].IsString())
        {
            ADD_FAILURE() << path << ": line " << line << " is not a trace record: " << text;
            continue;
        }
        trace.records.push_back(std::move(record));
    }
    return trace;
}

// Whether `record` has `field` holding an array of `size` items that each satisfy `is`.
template <class Is> bool isArrayOf(const rapidjson::Value& record, const char* field, rapidjson::SizeType size, Is is)
{
    if (!record.HasMember(field) || !record[field].IsArray() || record[field].Size() != size)
        return false;
    for (const rapidjson::Value& item : record[field].GetArray())
        if (!is(item))
            return false;
    return true;
}

} // namespace tracetest
