// Material: how a mesh renderer paints its mesh — a main colour, named float properties (the
// emissive "_Intensity") and an optional texture. One Material is shared by every renderer
// that names it, so a colour set at run time shows on all of them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/field_codecs.h"
#include "engine/math/color.h"
#include "engine/render/image.h"

namespace velmoro::engine {

class Material {
  public:
    // The emissive strength: the surface adds its main colour times this, lit or not.
    static constexpr std::string_view kIntensity = "_Intensity";

    explicit Material(std::string name, Color color = kWhite,
                      std::shared_ptr<const Image> texture = nullptr);

    const std::string& name() const { return name_; }
    const Color& color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }
    // A float property by name; 0 when it was never set.
    float getFloat(std::string_view property) const;
    void setFloat(std::string_view property, float value);
    // The texture multiplied with the main colour, or null.
    const std::shared_ptr<const Image>& texture() const { return texture_; }

  private:
    std::string name_;
    Color color_;
    std::map<std::string, float, std::less<>> floats_;
    std::shared_ptr<const Image> texture_;
};

using MaterialHandle = std::shared_ptr<Material>;

// Material fields read a material name from scene data through the world's MaterialLibrary;
// null reads as no material.
template <>
struct FieldCodec<MaterialHandle> : PlainCodec<MaterialHandle> {
    static void load(MaterialHandle& out, const DataValue& v, LoadContext& ctx);
    static DataValue dump(const MaterialHandle& material) {
        return material ? DataValue(material->name()) : DataValue();
    }
};

}  // namespace velmoro::engine
