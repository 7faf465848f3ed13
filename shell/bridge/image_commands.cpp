// The image and resources families: RGBA images held by id, decoded with gdk-pixbuf.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "bridge/core_commands.hpp"

namespace tavrel::shell {

namespace json = boost::json;

namespace {

// Equals 67,108,864 pixels, or 268,435,456 bytes at four bytes each; an 8192 by 8192 image just
// fits.
constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;

std::string byte_list(const json::object& args, std::string_view name) {
  const auto& list = array_arg(args, name);
  std::string bytes;
  bytes.reserve(list.size());
  for (const auto& item : list) {
    const auto* number = item.if_int64();
    const auto* unsigned_number = item.if_uint64();
    // JSON integers may be stored signed or unsigned, so both forms are read. Anything else, such
    // as 12.0 or "12", becomes -1 and fails the range check below, as does an unsigned value too
    // large for int64, which turns negative.
    const std::int64_t value = number            ? *number
                               : unsigned_number ? static_cast<std::int64_t>(*unsigned_number)
                                                 : -1;
    if (value < 0 || value > 255)
      throw CommandError("argument " + std::string(name) + " must be a list of bytes");
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

// Refuses zero and checks the range before narrowing to 32 bits, so a large id-sized number cannot
// wrap into a small dimension.
std::uint32_t dimension_arg(const json::object& args, std::string_view name) {
  const auto value = id_arg(args, name);
  if (value == 0 || value > 65535)
    throw CommandError("argument " + std::string(name) + " must be 1 to 65535");
  return static_cast<std::uint32_t>(value);
}

// Brings a pixbuf with or without alpha to four bytes per pixel. The caller keeps its reference to
// the pixbuf passed in; only the new copy is released here.
std::shared_ptr<const Image> from_pixbuf(GdkPixbuf* decoded) {
  GdkPixbuf* rgba = gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0);
  auto image = std::make_shared<Image>();
  image->width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba));
  image->height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba));
  const int stride = gdk_pixbuf_get_rowstride(rgba);
  const auto* pixels = gdk_pixbuf_read_pixels(rgba);
  for (std::uint32_t y = 0; y < image->height; ++y) {
    // Rows are copied one by one because the stride may include padding: a row 10 pixels wide adds
    // exactly 40 bytes, however long the stride is.
    image->rgba.append(reinterpret_cast<const char*>(pixels + static_cast<std::size_t>(y) * stride),
                       static_cast<std::size_t>(image->width) * 4);
  }
  g_object_unref(rgba);
  return image;
}

std::shared_ptr<const Image> decode(const std::string& bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
  // Closing the loader marks the end of the data, so a truncated image can be reported there even
  // though the write succeeded.
  const bool ok =
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error) &&
      gdk_pixbuf_loader_close(loader, &error);
  GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (!ok || !pixbuf) {
    if (!ok) gdk_pixbuf_loader_close(loader, nullptr);
    // The message is copied before the error is cleared, and the loader is released before the
    // throw, which would otherwise skip both.
    const std::string reason = error ? error->message : "unknown image format";
    g_clear_error(&error);
    g_object_unref(loader);
    throw CommandError("cannot decode the image: " + reason);
  }
  // The loader owns this pixbuf, so the pixels must be copied out before the loader is released.
  auto image = from_pixbuf(pixbuf);
  g_object_unref(loader);
  return image;
}

// The shared pointer keeps the image alive for the rest of the handler, even if its id is closed
// meanwhile.
std::shared_ptr<const Image> image_arg(const ResourceTable& resources, const json::object& args) {
  auto image = resources.image(id_arg(args, "rid"));
  if (!image) throw CommandError("no image with this id");
  return image;
}

}  // namespace

void register_image_commands(CommandRegistry& registry, ResourceTable& resources) {
  registry.add("image", "new", [&resources](const Caller&, const json::object& args) {
    auto image = std::make_shared<Image>();
    image->width = dimension_arg(args, "width");
    image->height = dimension_arg(args, "height");
    // Tested before the byte list is read, so an oversized request is refused without building its
    // pixel data.
    if (static_cast<std::uint64_t>(image->width) * image->height > kMaxPixels)
      throw CommandError("image too large");
    image->rgba = byte_list(args, "rgba");
    // The pixel data must fit the dimensions exactly: a 2 by 3 image needs 24 bytes.
    if (image->rgba.size() != static_cast<std::size_t>(image->width) * image->height * 4) {
      throw CommandError("rgba must hold width * height * 4 bytes");
    }
    return json::value(resources.add_image(std::move(image)));
  });
  registry.add("image", "from_bytes", [&resources](const Caller&, const json::object& args) {
    return json::value(resources.add_image(decode(byte_list(args, "bytes"))));
  });
  registry.add("image", "from_path", [&resources](const Caller&, const json::object& args) {
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(string_arg(args, "path").c_str(), &error);
    if (!pixbuf) {
      const std::string reason = error ? error->message : "unknown error";
      g_clear_error(&error);
      throw CommandError("cannot load the image: " + reason);
    }
    auto image = from_pixbuf(pixbuf);
    // Unlike the loader's pixbuf in decode, this one belongs to the handler and is released here.
    g_object_unref(pixbuf);
    return json::value(resources.add_image(std::move(image)));
  });
  registry.add("image", "rgba", [&resources](const Caller&, const json::object& args) {
    const auto image = image_arg(resources, args);
    json::array bytes;
    bytes.reserve(image->rgba.size());
    // Reading through unsigned char gives page code 0 to 255; a plain char could turn 200 into
    // -56.
    for (unsigned char c : image->rgba) bytes.push_back(c);
    return json::value(std::move(bytes));
  });
  registry.add("image", "size", [&resources](const Caller&, const json::object& args) {
    const auto image = image_arg(resources, args);
    return json::value(json::object{{"width", image->width}, {"height", image->height}});
  });
  // An id that is unknown or already closed is an error here, not a silent success.
  registry.add("resources", "close", [&resources](const Caller&, const json::object& args) {
    if (!resources.close(id_arg(args, "rid"))) throw CommandError("no resource with this id");
    return json::value(nullptr);
  });
}

}  // namespace tavrel::shell
