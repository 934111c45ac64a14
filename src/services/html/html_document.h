#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A parsed HTML5 document (gumbo, lenient: any bytes parse). Nodes are handed out as opaque
// handles that stay valid as long as the document lives.
namespace quorvane {

class HtmlDocument {
  public:
    // An element or the document itself; null only as "no parent".
    class Node {
      public:
        Node() = default;
        explicit operator bool() const { return ptr_ != nullptr; }
        friend bool operator==(Node, Node) = default;
        const void* id() const { return ptr_; }

      private:
        friend class HtmlDocument;
        explicit Node(const void* ptr) : ptr_(ptr) {}
        const void* ptr_ = nullptr;
    };

    explicit HtmlDocument(std::string_view utf8_html);
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    Node document() const;

    // Every element named "a" that carries an href attribute, in document order, including
    // those inside template contents.
    std::vector<Node> links() const;

    // The parent element, up to the document node, whose parent is null.
    Node parent(Node node) const;

    // The attribute's value with character references decoded; nullopt when absent.
    std::optional<std::string_view> attribute(Node element, std::string_view name) const;

    // Element text: descendant text nodes in document order (not comments, nor the contents
    // of script, style and template elements), each trimmed, empty ones dropped, joined with
    // one space, then every run of white space collapsed to one space. The document's text is
    // built once, at the first call, and every element's text is a view into it that lives as
    // long as the document. Thread-compatible, not thread-safe.
    std::string_view text(Node node) const;

    // The first title element's text nodes, each trimmed, empty ones dropped, joined with one
    // space (white space inside a node kept); nullopt when there is no title element.
    std::optional<std::string> title() const;

    // The first meta element whose attribute `name` equals `value` exactly.
    Node first_meta(std::string_view name, std::string_view value) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane
