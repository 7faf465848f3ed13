/*
 * Lets page code build menus as a tree of items that live in the resource table and refer to their
 * children by resource id. Handlers look items up by id, check that the kind fits the request,
 * change the shared item in place and then tell the MenuHost, which does the showing. Insertion
 * keeps the tree free of cycles, and the recursive searches depend on that. A child id may outlive
 * its item, so code that walks children skips ids that no longer resolve.
 */
#include <algorithm>
#include <array>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "bridge/menu_model.hpp"

namespace tavrel::shell {

namespace json = boost::json;

namespace {

// Kinds are compared as exact, case-sensitive strings throughout; a new kind must be listed here
// before menu.new accepts it.
constexpr std::array<std::string_view, 6> kKinds{"Menu",  "Submenu", "MenuItem",
                                                 "Check", "Icon",    "Predefined"};
// Names accepted for the Predefined kind; menu.new refuses others through is_known_predefined.
constexpr std::array<std::string_view, 9> kPredefined{
    "Separator", "Copy", "Cut", "Paste", "SelectAll", "Undo", "Redo", "CloseWindow", "Quit"};

bool holds_items(const MenuItem& item) {
  return item.kind == "Menu" || item.kind == "Submenu";
}

// Turns a lookup that finds no menu item into an error, so callers can use the result without a
// null check.
std::shared_ptr<MenuItem> menu_item(const ResourceTable& resources, std::uint64_t rid) {
  auto item = resources.get<MenuItem>(rid);
  if (!item) throw CommandError("no menu item with this id");
  return item;
}

// Reads the menu from argument "rid" and refuses kinds that hold no items, so handlers can work on
// its children directly.
std::shared_ptr<MenuItem> container(const ResourceTable& resources, const json::object& args) {
  auto menu = menu_item(resources, id_arg(args, "rid"));
  if (!holds_items(*menu)) throw CommandError("only menus and submenus hold items");
  return menu;
}

// The short form in which items are reported: "rid" addresses the item in later commands, while
// "id" is the name that menu.get searches for.
json::object describe(std::uint64_t rid, const MenuItem& item) {
  return {{"rid", rid}, {"id", item.id}, {"kind", item.kind}};
}

// True when `target` is `menu` or lies somewhere below it.
bool contains(const ResourceTable& resources, std::uint64_t menu, std::uint64_t target) {
  // Ends because insertable lets no cycle form; with one, this recursion would not stop. An id
  // that no longer resolves counts as having nothing below it.
  if (menu == target) return true;
  auto item = resources.get<MenuItem>(menu);
  if (!item) return false;
  return std::any_of(item->children.begin(), item->children.end(),
                     [&](std::uint64_t child) { return contains(resources, child, target); });
}

// Checks the whole list before returning, so a bad entry throws before the caller has touched the
// menu's children. It only reads the table; the caller stores the ids.
std::vector<std::uint64_t> insertable(const ResourceTable& resources, std::uint64_t into,
                                      const json::object& args) {
  std::vector<std::uint64_t> items;
  for (const auto& value : array_arg(args, "items")) {
    // id_arg reads a named member of an object, so each bare list value is wrapped in one to get
    // the same checks.
    json::object wrapper{{"item", value}};
    const auto rid = id_arg(wrapper, "item");
    auto item = menu_item(resources, rid);
    if (item->kind == "Menu") throw CommandError("a menu cannot be an item; use a submenu");
    // If submenu 5 holds submenu 7, putting 5 into 7 is refused, since 7 lies below 5. Putting 5
    // into itself is refused by the first test in contains.
    if (contains(resources, rid, into)) throw CommandError("a submenu cannot hold itself");
    items.push_back(rid);
  }
  return items;
}

// Searches depth first in display order, so the first match wins when ids repeat. The starting
// menu itself is not compared, only what lies below it.
std::optional<json::object> find_by_id(const ResourceTable& resources, const MenuItem& menu,
                                       const std::string& id) {
  for (auto child_rid : menu.children) {
    auto child = resources.get<MenuItem>(child_rid);
    if (!child) continue;
    if (child->id == id) return describe(child_rid, *child);
    if (holds_items(*child)) {
      if (auto found = find_by_id(resources, *child, id)) return found;
    }
  }
  return std::nullopt;
}

// A missing option and an explicit null both read as empty text; any other type that is not a
// string is an error.
std::string optional_text(const json::object& options, std::string_view name) {
  const auto* value = options.if_contains(name);
  if (!value || value->is_null()) return {};
  if (!value->is_string()) throw CommandError("option " + std::string(name) + " must be a string");
  return std::string(value->get_string());
}

// Null counts as missing here too, and the caller picks the fallback: menu.new enables items by
// default but leaves them unchecked.
bool optional_flag(const json::object& options, std::string_view name, bool fallback) {
  const auto* value = options.if_contains(name);
  if (!value || value->is_null()) return fallback;
  if (!value->is_bool()) throw CommandError("option " + std::string(name) + " must be true or false");
  return value->get_bool();
}

std::uint64_t add_item(ResourceTable& resources, MenuItem item) {
  auto shared = std::make_shared<MenuItem>(std::move(item));
  const auto rid = resources.add(shared);
  // The fallback name needs the resource id, which exists only after the add: an unnamed item with
  // resource id 12 becomes "menu-item-12".
  if (shared->id.empty()) shared->id = "menu-item-" + std::to_string(rid);
  return rid;
}

MenuItem container_item(std::string kind, std::string text, std::vector<std::uint64_t> children) {
  MenuItem item;
  item.kind = std::move(kind);
  item.text = std::move(text);
  item.children = std::move(children);
  return item;
}

// An Edit and a Window submenu of predefined items.
std::uint64_t create_default(ResourceTable& resources) {
  auto predefined = [&](const char* name, const char* text) {
    MenuItem item;
    item.kind = "Predefined";
    item.text = text;
    item.predefined = name;
    return add_item(resources, std::move(item));
  };
  // Children are added to the table before their container, because the container stores their
  // resource ids. A braced list is evaluated left to right, so items are also created in display
  // order.
  auto edit =
      container_item("Submenu", "Edit",
                     {predefined("Undo", "Undo"), predefined("Redo", "Redo"), predefined("Separator", ""),
                      predefined("Cut", "Cut"), predefined("Copy", "Copy"), predefined("Paste", "Paste"),
                      predefined("SelectAll", "Select All")});
  auto window = container_item("Submenu", "Window",
                               {predefined("CloseWindow", "Close Window"), predefined("Quit", "Quit")});
  return add_item(resources, container_item("Menu", "",
                                            {add_item(resources, std::move(edit)),
                                             add_item(resources, std::move(window))}));
}

}  // namespace

bool is_known_predefined(std::string_view name) {
  return std::find(kPredefined.begin(), kPredefined.end(), name) != kPredefined.end();
}

// The handlers hold references to the resource table and the host, so both must live as long as
// the registered commands can be called.
void register_menu_commands(CommandRegistry& registry, ResourceTable& resources, MenuHost& host) {
  registry.add("menu", "new", [&](const Caller&, const json::object& args) {
    MenuItem item;
    item.kind = string_arg(args, "kind");
    if (std::find(kKinds.begin(), kKinds.end(), item.kind) == kKinds.end()) {
      throw CommandError("unknown menu item kind: " + item.kind);
    }
    // Static, so that the options reference below has an empty object to bind to when options are
    // missing or null.
    static const json::object none;
    const auto* options_value = args.if_contains("options");
    if (options_value && !options_value->is_null() && !options_value->is_object()) {
      throw CommandError("argument options must be an object");
    }
    const json::object& options =
        options_value && options_value->is_object() ? options_value->get_object() : none;
    item.id = optional_text(options, "id");
    item.text = optional_text(options, "text");
    item.enabled = optional_flag(options, "enabled", true);
    // Other kinds stay unchecked whatever the option says; for them the option is not even read.
    item.checked = item.kind == "Check" && optional_flag(options, "checked", false);
    item.accelerator = optional_text(options, "accelerator");
    if (item.kind == "Predefined") {
      item.predefined = optional_text(options, "item");
      // A missing "item" option gives an empty name, which is not in the list and so is refused as
      // well.
      if (!is_known_predefined(item.predefined)) {
        throw CommandError("predefined item " + item.predefined + " is unsupported on this platform");
      }
    }
    if (item.kind == "Icon" && options.contains("icon")) {
      item.icon = resources.image(id_arg(options, "icon"));
      if (!item.icon) throw CommandError("no image with this id");
    }
    const auto rid = add_item(resources, std::move(item));
    // Children are attached after the item is added, because insertable needs the new item's own
    // resource id for its cycle check. The host is not told: no menu refers to the new item yet.
    if (options.contains("items")) {
      auto created = resources.get<MenuItem>(rid);
      if (!holds_items(*created)) throw CommandError("only menus and submenus hold items");
      created->children = insertable(resources, rid, options);
    }
    return json::value(describe(rid, *resources.get<MenuItem>(rid)));
  });
  registry.add("menu", "create_default", [&](const Caller&, const json::object&) {
    const auto rid = create_default(resources);
    return json::value(describe(rid, *resources.get<MenuItem>(rid)));
  });

  // Shared by append, prepend and insert; no position means the end. The handlers copy this
  // lambda, which itself refers to the table and the host.
  auto insert_at = [&](const json::object& args, std::optional<std::size_t> position) {
    auto menu = container(resources, args);
    auto items = insertable(resources, id_arg(args, "rid"), args);
    // Positions past the end are clamped: inserting at 10 into a menu of three items appends at 3.
    // New items keep their given order, so prepending 7, 8 to 1, 2 gives 7, 8, 1, 2.
    const std::size_t at = position ? std::min(*position, menu->children.size()) : menu->children.size();
    menu->children.insert(menu->children.begin() + static_cast<std::ptrdiff_t>(at), items.begin(),
                          items.end());
    host.menus_changed();
    return json::value(nullptr);
  };
  registry.add("menu", "append",
               [insert_at](const Caller&, const json::object& args) { return insert_at(args, {}); });
  registry.add("menu", "prepend",
               [insert_at](const Caller&, const json::object& args) { return insert_at(args, 0); });
  registry.add("menu", "insert", [insert_at](const Caller&, const json::object& args) {
    return insert_at(args, static_cast<std::size_t>(id_arg(args, "position")));
  });
  registry.add("menu", "remove", [&](const Caller&, const json::object& args) {
    auto menu = container(resources, args);
    const auto item = id_arg(args, "item");
    auto it = std::find(menu->children.begin(), menu->children.end(), item);
    if (it == menu->children.end()) return json::value(false);
    // Takes out the first occurrence only, and just the reference: the item stays in the resource
    // table and can be inserted again.
    menu->children.erase(it);
    host.menus_changed();
    return json::value(true);
  });
  registry.add("menu", "remove_at", [&](const Caller&, const json::object& args) {
    auto menu = container(resources, args);
    const auto position = id_arg(args, "position");
    // A position past the end answers null and changes nothing, so the host is not told.
    if (position >= menu->children.size()) return json::value(nullptr);
    const auto rid = menu->children[position];
    menu->children.erase(menu->children.begin() + static_cast<std::ptrdiff_t>(position));
    host.menus_changed();
    // The child is already out of the menu at this point; null here means only that its resource
    // is gone and cannot be described.
    auto item = resources.get<MenuItem>(rid);
    return item ? json::value(describe(rid, *item)) : json::value(nullptr);
  });
  registry.add("menu", "items", [&](const Caller&, const json::object& args) {
    json::array items;
    for (auto rid : container(resources, args)->children) {
      // Children whose resource has been closed are left out of the answer but stay in the menu's
      // list.
      if (auto item = resources.get<MenuItem>(rid)) items.push_back(describe(rid, *item));
    }
    return json::value(std::move(items));
  });
  registry.add("menu", "get", [&](const Caller&, const json::object& args) {
    // Searches nested submenus too, not just the direct children, and answers null when nothing
    // matches.
    auto found = find_by_id(resources, *container(resources, args), string_arg(args, "id"));
    return found ? json::value(std::move(*found)) : json::value(nullptr);
  });

  registry.add("menu", "text", [&](const Caller&, const json::object& args) {
    return json::value(menu_item(resources, id_arg(args, "rid"))->text);
  });
  registry.add("menu", "set_text", [&](const Caller&, const json::object& args) {
    menu_item(resources, id_arg(args, "rid"))->text = string_arg(args, "text");
    host.menus_changed();
    return json::value(nullptr);
  });
  registry.add("menu", "is_enabled", [&](const Caller&, const json::object& args) {
    return json::value(menu_item(resources, id_arg(args, "rid"))->enabled);
  });
  registry.add("menu", "set_enabled", [&](const Caller&, const json::object& args) {
    auto item = menu_item(resources, id_arg(args, "rid"));
    const auto* enabled = args.if_contains("enabled");
    // A missing or mistyped flag is an error here, unlike in menu.new, where a missing one takes a
    // default.
    if (!enabled || !enabled->is_bool()) throw CommandError("argument enabled must be true or false");
    item->enabled = enabled->get_bool();
    host.menus_changed();
    return json::value(nullptr);
  });
  // Guards both check commands, so the checked state can be read or changed only on items of kind
  // "Check".
  auto check_item = [&](const json::object& args) {
    auto item = menu_item(resources, id_arg(args, "rid"));
    if (item->kind != "Check") throw CommandError("only check items are checked");
    return item;
  };
  registry.add("menu", "is_checked", [check_item](const Caller&, const json::object& args) {
    return json::value(check_item(args)->checked);
  });
  registry.add("menu", "set_checked", [&host, check_item](const Caller&, const json::object& args) {
    auto item = check_item(args);
    const auto* checked = args.if_contains("checked");
    if (!checked || !checked->is_bool()) throw CommandError("argument checked must be true or false");
    item->checked = checked->get_bool();
    host.menus_changed();
    return json::value(nullptr);
  });
  registry.add("menu", "set_accelerator", [&](const Caller&, const json::object& args) {
    auto item = menu_item(resources, id_arg(args, "rid"));
    const auto* accelerator = args.if_contains("accelerator");
    // A missing, null or non-string value clears the accelerator and raises no error.
    item->accelerator = accelerator && accelerator->is_string() ? std::string(accelerator->get_string()) : "";
    host.menus_changed();
    return json::value(nullptr);
  });
  registry.add("menu", "set_icon", [&](const Caller&, const json::object& args) {
    auto item = menu_item(resources, id_arg(args, "rid"));
    if (item->kind != "Icon") throw CommandError("only icon items have an icon");
    const auto* icon = args.if_contains("icon");
    // Missing or null removes the icon; otherwise the value must be the id of an image in the
    // resource table.
    if (!icon || icon->is_null()) {
      item->icon = nullptr;
    } else {
      item->icon = resources.image(id_arg(args, "icon"));
      if (!item->icon) throw CommandError("no image with this id");
    }
    host.menus_changed();
    return json::value(nullptr);
  });

  registry.add("menu", "popup", [&](const Caller&, const json::object& args) {
    // Called only for its checks; the host gets the id and not the item.
    container(resources, args);
    std::optional<std::pair<double, double>> at;
    // The position is optional: without an object in "at" the host receives no position, but a
    // given object is read for both x and y.
    if (const auto* position = args.if_contains("at"); position && position->is_object()) {
      at = std::pair{number_arg(position->get_object(), "x"), number_arg(position->get_object(), "y")};
    }
    host.popup(id_arg(args, "rid"), at);
    return json::value(nullptr);
  });
  // On this platform the application's menu is the window's menu bar.
  auto set_window_menu = [&](const Caller&, const json::object& args) {
    auto menu = container(resources, args);
    // Stricter than container, which also lets submenus through: a submenu cannot serve as the
    // menu bar.
    if (menu->kind != "Menu") throw CommandError("only a menu can be the window's menu");
    host.set_window_menu(id_arg(args, "rid"));
    return json::value(nullptr);
  };
  registry.add("menu", "set_as_app_menu", set_window_menu);
  registry.add("menu", "set_as_window_menu", set_window_menu);
  // set_as_help_menu and set_as_windows_menu exist on macOS only: not registered, answered as unsupported.
}

}  // namespace tavrel::shell
