#include "services/html/html_document.h"

#include <gumbo.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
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

void append_piece(std::string& text, std::string_view piece) {
    if (piece.empty()) {
        return;
    }
    if (!text.empty()) {
        text += ' ';
    }
    text.append(piece);
}

std::unordered_set<const GumboNode*> hidden_elements(const GumboNode* document) {
    std::unordered_set<const GumboNode*> hidden;
    walk_descendants(document, [&hidden](const GumboNode* node) {
        if (!is_element(node) || !hides_text(node)) {
            return true;
        }
        hidden.insert(node);
        walk_descendants(node, [&hidden](const GumboNode* inner) {
            if (is_element(inner)) {
                hidden.insert(inner);
            }
            return true;
        });
        return false;
    });
    return hidden;
}

}  // namespace

struct HtmlDocument::Impl {
    explicit Impl(std::string_view utf8_html) : html(limit_nesting(utf8_html, MAX_NESTING_DEPTH)) {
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
    std::string html;
    GumboOutput* output = nullptr;
    std::unordered_map<const GumboNode*, std::string> texts;
    // Elements inside script, style and template elements, those elements included: their
    // text is empty wherever one starts. Gathered at the first request for a text.
    std::optional<std::unordered_set<const GumboNode*>> hidden;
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
    if (const auto known = impl_->texts.find(root); known != impl_->texts.end()) {
        return known->second;
    }
    if (!impl_->hidden) {
        impl_->hidden = hidden_elements(impl_->output->document);
    }
    if (impl_->hidden->contains(root)) {
        return impl_->texts.emplace(root, std::string()).first->second;
    }
    // Pieces are trimmed and never empty, so a descendant's finished text stands for all the
    // pieces below it.
    std::string text;
    const auto& texts = impl_->texts;
    walk_descendants(root, [&text, &texts](const GumboNode* descendant) {
        if (is_text(descendant)) {
            append_piece(text, collapse_whitespace(trim(descendant->v.text.text)));
            return false;
        }
        if (!is_element(descendant) || hides_text(descendant)) {
            return false;
        }
        if (const auto known = texts.find(descendant); known != texts.end()) {
            append_piece(text, known->second);
            return false;
        }
        return true;
    });
    return impl_->texts.emplace(root, std::move(text)).first->second;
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
            append_piece(text, trim(node->v.text.text));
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
