// The envelopes: the identifier envelope QMK-IDENT:Envelope inside a document, and the wrapper
// QMK-WRAP:Envelope around one, both stamped with the date and time they were made.
#include <string>

#include "markupstore/src/element.hpp"
#include "markupstore/src/text_search.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/picture.hpp"

namespace qm::markup {

namespace {

constexpr std::string_view kIdentEnvelopeName = "QMK-IDENT:Envelope";
constexpr std::string_view kWrapEnvelopeName = "QMK-WRAP:Envelope";
// The order matters: InitWrapEnvelope queues the parts as listed and hangs the content under the
// last one, so the body must stay at the end.
constexpr std::string_view kWrapPartNames[] = {"QMK-WRAP:Identifier", "QMK-WRAP:Details",
                                               "QMK-WRAP:Body"};
// The closing blank separates the version attributes from the time stamp, which is appended
// directly.
constexpr std::string_view kWrapVersion =
    "QmkWrapVersionNo=\"01.02\" QmkWrapVersionDate=\"Feb 09, 2004\" ";

// DateTimeStamp="<day number> <time number>" CreatedOn="<yyyy/mm/dd> at <hh:mm:ss>"
std::string timeStamp() {
    // Both attributes come from this one reading, so they cannot disagree when a second or a day
    // turns over between them.
    const rt::Moment m = rt::now();
    return "DateTimeStamp=\"" + std::to_string(m.date) + " " + std::to_string(m.time) +
           "\" CreatedOn=\"" + rt::clip(trimLeft(rt::format(m.date, "@D10"))) + " at " +
           std::string(trimLeft(rt::format(m.time, "@T4"))) + "\"";
}

// The outer clip drops the joining blank when there are no extra attributes.
std::string withExtra(std::string_view stamp, std::string_view extra) {
    return rt::clip(std::string(rt::clipView(stamp)) + " " + std::string(rt::clipView(extra)));
}

}  // namespace

// InitDataChild links the envelope to this element but does not queue it; the insert below does
// that and hands over ownership. The returned pointer is only borrowed, and ends with the child.
cXmlElement* cXmlElement::AddIdentEnvelope(std::string_view extraAttributes) {
    auto envelope = std::make_unique<cXmlElement>();
    envelope->InitDataChild(this, kIdentEnvelopeName, "");
    envelope->M_ISPROTECTED = true;
    envelope->PutAttributes(withExtra(timeStamp(), extraAttributes));
    // Replaces the kData that InitDataChild set.
    envelope->M_TYPE = kWrap;
    M_CHILDQ.insert(M_CHILDQ.begin(), ChildRow{1, std::move(envelope)});
    M_HASCHILDREN = true;
    return M_CHILDQ.front().CHILDREF.get();
}

void cXmlElement::InitWrapEnvelope(cXmlTool* tool, std::unique_ptr<cXmlElement> content,
                                   std::string_view extraAttributes) {
    M_INITIALIZED = true;
    M_PARENT = nullptr;
    M_TOOLREF = tool;
    takeHandle();
    M_TYPE = kWrap;
    M_NAME = kWrapEnvelopeName;
    PutAttributes(withExtra(std::string(kWrapVersion) + timeStamp(), extraAttributes));
    // A root's path is its own name. Path and level are set before the loop links the parts to
    // this element.
    setPath(M_NAME);
    M_LEVEL = 0;
    M_VAL.clear();
    M_ISPROTECTED = true;
    M_HASCHILDREN = true;
    int32_t order = 0;
    for (const std::string_view part : kWrapPartNames) {
        auto child = std::make_unique<cXmlElement>();
        child->InitWrapChild(this, part);
        // The parts get the orders 1, 2 and 3.
        M_CHILDQ.push_back({++order, std::move(child)});
    }
    // Without content the body is still made, but stays empty.
    if (content) {
        M_CHILDQ.back().CHILDREF->AppendChildRef(std::move(content));
    }
}

// Sets up the element only; the caller must put it into the parent's queue.
void cXmlElement::InitWrapChild(cXmlElement* parent, std::string_view name) {
    M_INITIALIZED = true;
    takeHandle();
    M_TYPE = kWrap;
    M_NAME = rt::clip(name);
    M_ATTRIBUTE = " ";
    linkTo(parent);
    M_VAL.clear();
    M_ISPROTECTED = true;
    M_HASCHILDREN = true;
}

// Builds on InitWrapChild, then turns the element into a leaf; it stays protected.
void cXmlElement::InitDataChild(cXmlElement* parent, std::string_view name,
                                std::string_view value) {
    InitWrapChild(parent, name);
    M_TYPE = kData;
    M_HASCHILDREN = false;
    // A value of blanks only becomes empty, which counts as no value.
    const std::string_view v = rt::clipView(value);
    M_VAL.assign(v);
}

}  // namespace qm::markup
