// Appearances: how an object (material, texture, colour) or a load arrow is
// coloured. An appearance is private to one holder or shared through the
// document's tools list; the shared mark is a state bit that copies drop.
#pragma once

#include "draw3d/object.h"

#include <array>

class QVEDraw3dObjectAppearance : public QVEDraw3dBaseObject
{
public:
    enum : int32_t { StateShared = 2 };
    static constexpr int MaterialCount = 4;

    explicit QVEDraw3dObjectAppearance(int32_t id = 0, const std::string &name = std::string(),
                                       int32_t material = -1, int32_t texture = -1);
    QVEDraw3dObjectAppearance(int32_t id, const std::string &name, int32_t material, int32_t texture,
                              double red, double green, double blue);
    // A private copy of other's look under a new id and name.
    QVEDraw3dObjectAppearance(int32_t id, const std::string &name, const QVEDraw3dObjectAppearance &other);

    bool isKindOf(int32_t classId) const override;
    int32_t category() const override;

    // Material name table: 1 "steel", 2 "concrete", 3 "wood"; none elsewhere.
    static const char *materialName(int32_t index);
    static const char *textureName(int32_t index);
    static int32_t materialIndex(const char *name);
    static int32_t textureIndex(const char *name);
    static bool isValidIndex(int32_t index) { return index >= 1 && index <= 3; }

    // Permanent appearances: the defaults 1 ... 3 and the look of an object
    // without appearance (returned for every other index).
    static const QVEDraw3dObjectAppearance *defaultAppearance(int32_t index);
    static const QVEDraw3dObjectAppearance *noAppearance();

    void reset();
    // Takes other's material, texture, colour, flags and state; never the
    // shared mark of other, and this appearance keeps its own.
    void assign(const QVEDraw3dObjectAppearance &other);
    void assignDefault(int32_t index);
    int32_t setMaterial(int32_t index);
    int32_t setTexture(int32_t index);
    void setColor(double red, double green, double blue);
    void clearColor();
    void addToTools(QVEDraw3dObjectList &list);
    bool isShared() const { return (m_state & StateShared) != 0; }

    int32_t m_material = -1;
    int32_t m_texture = -1;
    std::array<double, 3> m_color{1.0, 1.0, 1.0};
    int32_t m_state = 0;
    int32_t m_flags = 0;

private:
    struct Permanent {};
    QVEDraw3dObjectAppearance(Permanent, int32_t index);
};

class QVEDraw3dArrowAppearance : public QVEDraw3dBaseObject
{
public:
    enum : int32_t { StateShared = 16 };
    static constexpr std::array<double, 3> DefaultParameters{1.0 / 30.0, 0.1, 0.25};

    explicit QVEDraw3dArrowAppearance(int32_t id = 0, const std::string &name = std::string(),
                                      double red = 0.0, double green = 0.0, double blue = 1.0);
    // Copies colour and state (not the shared mark); the arrow parameters
    // start at their defaults.
    QVEDraw3dArrowAppearance(int32_t id, const std::string &name, const QVEDraw3dArrowAppearance &other);

    bool isKindOf(int32_t classId) const override;
    int32_t category() const override;

    static const QVEDraw3dArrowAppearance *defaultArrowAppearance();

    void reset();
    // Colour and state from other (not its shared mark; this keeps its own).
    void assign(const QVEDraw3dArrowAppearance &other);
    void setColor(double red, double green, double blue);
    void setParameter(int i, double value);
    double parameter(int i) const;
    void addToTools(QVEDraw3dObjectList &list);
    bool isShared() const { return (m_state & StateShared) != 0; }

    std::array<double, 3> m_color{0.0, 0.0, 1.0};
    std::array<double, 3> m_rparam = DefaultParameters;
    int32_t m_state = 2;

private:
    struct Permanent {};
    explicit QVEDraw3dArrowAppearance(Permanent);
};
