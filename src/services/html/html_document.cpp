#include "services/html/html_document.h"

#include <gumbo.h>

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

// The most that the document's text can take: every visible text node trimmed, plus a space.
std::size_t longest_text(const GumboNode* document) {
    std::size_t bytes = 0;
    walk_descendants(document, [&bytes](const GumboNode* node) {
        if (is_text(node)) {
            bytes += trim(node->v.text.text).size() + 1;
        }
        return !hides_text(node);
    });
    return bytes;
}

// Every element's text is one contiguous run of the document's text: its pieces are trimmed
// and never empty, and joined with one space, so the text of a node is the stretch from its
// first piece to its last. One walk builds the document's text and gives every element its
// stretch, kept in the element itself: gumbo's `original_tag`, the source of its start tag,
// points into the parsed page, which is gone once it is parsed, and is never read. A table
// beside the tree would take more memory than the text on a page of a million elements.
class DocumentText {
  public:
    explicit DocumentText(GumboNode* document) {
        // Reserved at its longest, so that no stretch moves while the text grows.
        text_.reserve(longest_text(document));
        struct Frame {
            GumboNode* node;
            unsigned next_child;
            std::size_t start;  // where the node's first piece starts, once there is one
            bool hidden;        // inside script, style or template, where nothing is text
        };
        std::vector<Frame> open{{document, 0, 0, false}};
        while (!open.empty()) {
            Frame& frame = open.back();
            const GumboVector& children = children_of(frame.node);
            if (frame.next_child == children.length) {
                // Without a piece of its own, the text of the node is empty.
                const bool has_piece = !frame.hidden && frame.start < text_.size();
                const std::string_view stretch =
                    frame.hidden ? std::string_view()
                                 : std::string_view(text_).substr(
                                       has_piece ? frame.start : 0,
                                       has_piece ? text_.size() - frame.start : 0);
                keep_stretch(frame.node, stretch);
                open.pop_back();
                continue;
            }
            auto* child = static_cast<GumboNode*>(children.data[frame.next_child++]);
            if (is_element(child)) {
                open.push_back({child, 0, text_.empty() ? 0 : text_.size() + 1,
                                frame.hidden || hides_text(child)});
            } else if (is_text(child) && !frame.hidden) {
                const std::string_view piece = trim(child->v.text.text);
                if (start_piece(text_, piece)) {
                    append_collapsed_whitespace(text_, piece);
                }
            }
        }
    }

    std::string_view text(const GumboNode* node) const {
        if (node->type == GUMBO_NODE_DOCUMENT) {
            return document_;
        }
        const GumboStringPiece& stretch = node->v.element.original_tag;
        return {stretch.data, stretch.length};
    }

  private:
    void keep_stretch(GumboNode* node, std::string_view stretch) {
        if (node->type == GUMBO_NODE_DOCUMENT) {
            document_ = stretch;
        } else {
            node->v.element.original_tag = {stretch.data(), stretch.size()};
        }
    }

    std::string text_;
    std::string_view document_;
};

}  // namespace

struct HtmlDocument::Impl {
    // gumbo's tree points into the parsed text only through the original_* fields (the source
    // of tags, attributes and text nodes), which are never read (DocumentText reuses one of
    // them): the text is needed while it is parsed only.
    explicit Impl(std::string_view utf8_html) {
        const std::optional<std::string> limited =
            limit_nesting(utf8_html, MAX_NESTING_DEPTH, FLATTENED_DEPTH);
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
    // elements, those elements included, have no stretch: their text is empty wherever one
    // starts.
    std::optional<DocumentText> texts;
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
