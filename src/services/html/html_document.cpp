#include "services/html/html_document.h"

#include <gumbo.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/html/gumbo_memory.h"
#include "services/html/nesting_limit.h"
#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

bool is_element(const GumboNode* node) {
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

bool has_children(const GumboNode* node) {
    return node->type == GUMBO_NODE_DOCUMENT || is_element(node);
}

const GumboVector& children_of(const GumboNode* node) {
    return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

bool is_text(const GumboNode* node) {
    return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_CDATA ||
           node->type == GUMBO_NODE_WHITESPACE;
}

// Script, style and template contents are never text.
bool hides_text(const GumboNode* node) {
    return node->type == GUMBO_NODE_TEMPLATE ||
           (node->type == GUMBO_NODE_ELEMENT &&
            (node->v.element.tag == GUMBO_TAG_SCRIPT || node->v.element.tag == GUMBO_TAG_STYLE ||
             node->v.element.tag == GUMBO_TAG_TEMPLATE));
}

// Calls `visit` on every node below `root` in document order, without recursion; `visit`
// returns whether to go into the node's children.
template <class Visit>
void walk_descendants(const GumboNode* root, Visit visit) {
    std::vector<const GumboNode*> pending;
    const auto push_children = [&pending](const GumboNode* node) {
        const GumboVector& children = children_of(node);
        for (unsigned i = children.length; i > 0; --i) {
            pending.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
        }
    };
    push_children(root);
    while (!pending.empty()) {
        const GumboNode* const node = pending.back();
        pending.pop_back();
        if (visit(node) && has_children(node)) {
            push_children(node);
        }
    }
}

// Pieces of text are joined with one space and empty ones dropped: whether the piece is to be
// appended, after the space that it needs.
bool start_piece(std::string& text, std::string_view piece) {
    if (piece.empty()) {
        return false;
    }
    if (!text.empty()) {
        text += ' ';
    }
    return true;
}

// Every element's text is one contiguous run of the document's text: its pieces are trimmed
// and never empty, and joined with one space, so the text of a node is the stretch from its
// first piece to its last. One walk builds the document's text and the span of every element.
class TextSpans {
  public:
    explicit TextSpans(const GumboNode* document) {
        struct Frame {
            const GumboNode* node;
            unsigned next_child;
            std::size_t start;  // where the node's first piece starts, once there is one
        };
        std::vector<Frame> open{{document, 0, 0}};
        while (!open.empty()) {
            Frame& frame = open.back();
            const GumboVector& children = children_of(frame.node);
            if (frame.next_child == children.length) {
                // Without a piece of its own, the text of the node is empty.
                const bool has_piece = frame.start < text_.size();
                spans_.push_back(
                    {frame.node, has_piece ? frame.start : 0, has_piece ? text_.size() : 0});
                open.pop_back();
                continue;
            }
            const auto* child = static_cast<const GumboNode*>(children.data[frame.next_child++]);
            if (is_text(child)) {
                const std::string_view piece = trim(child->v.text.text);
                if (start_piece(text_, piece)) {
                    append_collapsed_whitespace(text_, piece);
                }
            } else if (is_element(child) && !hides_text(child)) {
                open.push_back({child, 0, text_.empty() ? 0 : text_.size() + 1});
            }
        }
        index_spans();
    }

    // Empty, and no view into the text, for a node without a span.
    std::string_view text(const GumboNode* node) const {
        if (slots_.empty()) {
            return {};
        }
        for (std::size_t slot = slot_of(node); slots_[slot] != 0; slot = next_slot(slot)) {
            const Span& span = spans_[slots_[slot] - 1];
            if (span.node == node) {
                return std::string_view(text_).substr(span.start, span.end - span.start);
            }
        }
        return {};
    }

  private:
    struct Span {
        const GumboNode* node;
        std::size_t start;
        std::size_t end;
    };

    // A hash table without a node per entry: open addressing over a power-of-two table of
    // slots, at most two thirds full, each holding one more than the index of its span or 0.
    void index_spans() {
        if (spans_.empty()) {
            return;
        }
        const std::size_t size = std::bit_ceil(spans_.size() + spans_.size() / 2 + 1);
        shift_ = 64 - std::countr_zero(size);
        slots_.assign(size, 0);
        for (std::size_t index = 0; index < spans_.size(); ++index) {
            std::size_t slot = slot_of(spans_[index].node);
            while (slots_[slot] != 0) {
                slot = next_slot(slot);
            }
            slots_[slot] = static_cast<std::uint32_t>(index + 1);
        }
    }

    // Fibonacci hashing: the high bits of the product depend on every bit of the address.
    std::size_t slot_of(const GumboNode* node) const {
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node));
        return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15u) >> shift_);
    }

    std::size_t next_slot(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }

    std::string text_;
    // In the order the elements end. Their count fits the 32 bits of a slot: gumbo's tree of
    // so many elements would take hundreds of gigabytes.
    std::vector<Span> spans_;
    std::vector<std::uint32_t> slots_;
    int shift_ = 0;
};

}  // namespace

struct HtmlDocument::Impl {
    // gumbo's tree points into the parsed text only through the original_* fields (the source
    // of tags, attributes and text nodes), which are never read: the text is needed while it is
    // parsed only.
    explicit Impl(std::string_view utf8_html) {
        const std::optional<std::string> limited = limit_nesting(utf8_html, MAX_NESTING_DEPTH);
        const std::string_view html = limited ? std::string_view(*limited) : utf8_html;
        GumboOptions options = kGumboDefaultOptions;
        options.allocator = &GumboMemory::allocate;
        options.deallocator = &GumboMemory::deallocate;
        options.userdata = &memory;
        // Each recorded parse error copies the stack of open elements.
        options.max_errors = 0;
        output = gumbo_parse_with_options(&options, html.data(), html.size());
    }

    // The output is freed with `memory`, not by gumbo_destroy_output.
    GumboMemory memory;
    GumboOutput* output = nullptr;
    // Built at the first request for a text. Elements inside script, style and template
    // elements, those elements included, have no span: their text is empty wherever one
    // starts.
    std::optional<TextSpans> texts;
};

HtmlDocument::HtmlDocument(std::string_view utf8_html) : impl_(std::make_unique<Impl>(utf8_html)) {}

HtmlDocument::~HtmlDocument() = default;

HtmlDocument::Node HtmlDocument::document() const {
    return Node(impl_->output->document);
}

std::vector<HtmlDocument::Node> HtmlDocument::links() const {
    std::vector<Node> links;
    walk_descendants(impl_->output->document, [&links](const GumboNode* node) {
        if (is_element(node) && node->v.element.tag == GUMBO_TAG_A &&
            gumbo_get_attribute(&node->v.element.attributes, "href") != nullptr) {
            links.push_back(Node(node));
        }
        return true;
    });
    return links;
}

HtmlDocument::Node HtmlDocument::parent(Node node) const {
    const auto* gumbo = static_cast<const GumboNode*>(node.id());
    return gumbo == nullptr ? Node() : Node(gumbo->parent);
}

std::optional<std::string_view> HtmlDocument::attribute(Node element, std::string_view name) const {
    const auto* gumbo = static_cast<const GumboNode*>(element.id());
    if (gumbo == nullptr || !is_element(gumbo)) {
        return std::nullopt;
    }
    const GumboAttribute* const attribute =
        gumbo_get_attribute(&gumbo->v.element.attributes, std::string(name).c_str());
    if (attribute == nullptr) {
        return std::nullopt;
    }
    return std::string_view(attribute->value);
}

std::string_view HtmlDocument::text(Node node) const {
    const auto* root = static_cast<const GumboNode*>(node.id());
    if (root == nullptr || !has_children(root)) {
        return {};
    }
    if (!impl_->texts) {
        impl_->texts.emplace(impl_->output->document);
    }
    return impl_->texts->text(root);
}

std::optional<std::string> HtmlDocument::title() const {
    const GumboNode* title = nullptr;
    walk_descendants(impl_->output->document, [&title](const GumboNode* node) {
        if (title == nullptr && is_element(node) && node->v.element.tag == GUMBO_TAG_TITLE) {
            title = node;
        }
        return title == nullptr;
    });
    if (title == nullptr) {
        return std::nullopt;
    }
    std::string text;
    walk_descendants(title, [&text](const GumboNode* node) {
        if (is_text(node)) {
            const std::string_view piece = trim(node->v.text.text);
            if (start_piece(text, piece)) {
                text.append(piece);
            }
        }
        return is_element(node) && !hides_text(node);
    });
    return text;
}

HtmlDocument::Node HtmlDocument::first_meta(std::string_view name, std::string_view value) const {
    const std::string attribute_name(name);
    const GumboNode* meta = nullptr;
    walk_descendants(impl_->output->document, [&](const GumboNode* node) {
        if (meta == nullptr && is_element(node) && node->v.element.tag == GUMBO_TAG_META) {
            const GumboAttribute* const attribute =
                gumbo_get_attribute(&node->v.element.attributes, attribute_name.c_str());
            if (attribute != nullptr && attribute->value == value) {
                meta = node;
            }
        }
        return meta == nullptr;
    });
    return Node(meta);
}

}  // namespace quorvane
