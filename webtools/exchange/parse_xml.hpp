#pragma once
// The web-tools answer as two flat lists: records of tags and element texts with their depth
// (for a tree view) and fields named by the dotted, upper-case path of their enclosing tags
// ("ADDRESSVALIDATERESPONSE.ADDRESS ID=\"0\".CITY") with the element's text as value. Callers
// find answer values by testing whether a field name contains a pattern (".ZIP5").
//
// It is a flat scanner, not an XML parser: it takes "<" and ">" in order and keeps a tag's
// attributes as part of its text. Entities in element texts are decoded once ("&amp;lt;"
// gives "&lt;"). Two forms: the newer one (the root is the first part of every name, empty
// elements give empty fields, two opening tags in a row give a "start.structure." field) and
// the older one (the root is part of no name, empty elements are ignored, line breaks inside
// a tag read as one space); their differences are the rows of kFormRules.
//
//   cParseXML p(ParserForm::Newer);
//   p.Parse(answer);
//   for (const ParsedField& f : p.fields()) if (contains(f.name, ".ZIP5")) zip5 = f.value;

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::webtools {

enum class ParserForm { Older, Newer };

// The deepest nesting of elements whose texts the fields can name; an answer that nests deeper
// cannot be read.
inline constexpr int32_t kAnswerDepthLimit = 30;

struct ParsedRecord {
    int32_t level = 0;
    std::string value{};
    bool tag = false;  // a tag, else an element's text
    friend bool operator==(const ParsedRecord&, const ParsedRecord&) = default;
};

struct ParsedField {
    std::string name{};
    std::string value{};
    friend bool operator==(const ParsedField&, const ParsedField&) = default;
};

class cParseXML {
  public:
    explicit cParseXML(ParserForm form) : form_(form) {}

    // Newer form: fill the record list (it is always filled in the older form).
    bool displayResponseTree = false;
    // Tags at this depth or above do not enter the path (0: every tag does).
    int qualifierStartLevel = 0;
    // Older form: runs of CR and LF inside an element's text become one space too.
    bool dataBreaksToSpace = false;

    // Replaces both lists by those of the answer (trailing blanks do not count).
    void Parse(std::string_view answer);
    // Empties the lists and the answer copy.
    void Kill();

    ParserForm form() const { return form_; }
    const std::vector<ParsedRecord>& records() const { return records_; }
    const std::vector<ParsedField>& fields() const { return fields_; }
    // The answer as last parsed (the older form keeps at most 64000 characters).
    const std::string& answer() const { return answer_; }
    // The root element's tag text in upper case (empty before a parse): a whole answer that
    // is an Error element names no ERROR part in its older-form fields.
    const std::string& rootTag() const { return rootTag_; }

  private:
    void addEntry(int32_t depth, std::string_view text, bool tag);
    void addField(int32_t depth, std::string_view text);
    void fieldsFromRecords();

    ParserForm form_;
    std::string answer_{};
    std::string rootTag_{};
    std::vector<ParsedRecord> records_;
    std::vector<ParsedField> fields_;
    std::vector<std::string> path_;  // the tag at each level of the current path (1-based)
};

// The standard entities and character references of one text decoded once; an "&" that
// starts none of them stays as it is. Named entities are matched ignoring case.
std::string decodeEntities(std::string_view text);

// Whether a field name contains the pattern (case as written).
inline bool contains(std::string_view name, std::string_view pattern) {
    return name.find(pattern) != std::string_view::npos;
}

}  // namespace qm::webtools
