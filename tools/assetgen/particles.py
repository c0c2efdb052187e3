"""Particle effects in the particle-designer property-list format, and their textures.

Every effect emits for a finite `duration` (a burst), so that it ends by itself.  The designer
convention gives an emission rate of maxParticles / particleLifespan per second; the numbers
below are chosen with that rule (for example a firework: 360 / 1.2 s = 300 per second for 0.3 s,
about 90 sparks).  Textures are white (tinted by the particle colours) except the coin and the
firework spark, whose rim is dark.
"""
import math

from PIL import Image

ADDITIVE = (770, 1)  # GL_SRC_ALPHA, GL_ONE
NORMAL = (770, 771)  # GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA

# every key that the files carry, with its neutral value
BASE = {
    "maxParticles": 100, "duration": 0.5, "emitterType": 0,
    "angle": 90.0, "angleVariance": 180.0, "speed": 100.0, "speedVariance": 0.0,
    "gravityx": 0.0, "gravityy": 0.0,
    "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
    "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
    "particleLifespan": 1.0, "particleLifespanVariance": 0.0,
    "startParticleSize": 20.0, "startParticleSizeVariance": 0.0,
    "finishParticleSize": 5.0, "finishParticleSizeVariance": 0.0,
    "sourcePositionx": 0.0, "sourcePositiony": 0.0,
    "sourcePositionVariancex": 0.0, "sourcePositionVariancey": 0.0,
    "maxRadius": 0.0, "maxRadiusVariance": 0.0, "minRadius": 0.0, "minRadiusVariance": 0.0,
    "rotatePerSecond": 0.0, "rotatePerSecondVariance": 0.0,
    "rotationStart": 0.0, "rotationStartVariance": 0.0, "rotationEnd": 0.0, "rotationEndVariance": 0.0,
}


def colours(start, finish, start_var=(0, 0, 0, 0), finish_var=(0, 0, 0, 0)):
    d = {}
    for prefix, c, v in (("startColor", start, start_var), ("finishColor", finish, finish_var)):
        for k, name in enumerate(("Red", "Green", "Blue", "Alpha")):
            d[prefix + name] = float(c[k])
            d[prefix + "Variance" + name] = float(v[k])
    return d


def firework(rgb):
    """A burst in one strong colour, drawn with normal blending: on a light wall the sparks keep
    their colour and their dark rim (the texture's), on a dark one their bright core; adding the
    colour instead would wash out to white on the juice level's wall."""
    r, g, b = rgb
    d = dict(BASE, maxParticles=360, duration=0.3, speed=250.0, speedVariance=80.0, gravityy=-150.0,
             radialAcceleration=-60.0, particleLifespan=1.2, particleLifespanVariance=0.35,
             startParticleSize=30.0, startParticleSizeVariance=6.0, finishParticleSize=14.0,
             finishParticleSizeVariance=3.0, sourcePositionVariancex=6.0, sourcePositionVariancey=6.0,
             rotationStartVariance=45.0, rotationEnd=90.0, rotationEndVariance=90.0)
    d.update(colours((r, g, b, 1.0), (r, g, b, 0.0), (0.06, 0.06, 0.06, 0.0)))
    return d, "particle_spark.png", NORMAL


EFFECTS = {
    "FW_Blue.plist": firework((0.15, 0.5, 1.0)),
    "FW_Green.plist": firework((0.2, 0.85, 0.25)),
    "FW_Pink.plist": firework((1.0, 0.3, 0.7)),
    "FW_Yellow.plist": firework((1.0, 0.78, 0.08)),
    # a short shower of little coins falling from the counter
    "trailCoins.plist": (dict(BASE, maxParticles=40, duration=0.4, angle=250.0, angleVariance=25.0, speed=180.0,
                              speedVariance=50.0, gravityy=-300.0, particleLifespan=0.8,
                              particleLifespanVariance=0.2, startParticleSize=22.0, finishParticleSize=14.0,
                              rotationEndVariance=360.0, **colours((1, 1, 1, 1), (1, 1, 1, 0))),
                         "particle_coin.png", NORMAL),
    # sparkles left behind while the effect travels from an item to the character
    "doneParticles.plist": (dict(BASE, maxParticles=80, duration=1.2, speed=40.0, speedVariance=20.0,
                                 gravityy=-40.0, particleLifespan=0.6, particleLifespanVariance=0.2,
                                 startParticleSize=26.0, startParticleSizeVariance=8.0, finishParticleSize=4.0,
                                 sourcePositionVariancex=8.0, sourcePositionVariancey=8.0,
                                 rotationStartVariance=180.0, rotationEnd=180.0, rotationEndVariance=180.0,
                                 **colours((1.0, 0.6, 0.85, 1.0), (1.0, 0.95, 0.5, 0.0), (0.0, 0.3, 0.15, 0.0))),
                            "particle_star.png", ADDITIVE),
    # a quick bright burst that slows down as it spreads
    "puzzleExplosion.plist": (dict(BASE, maxParticles=400, duration=0.15, speed=320.0, speedVariance=120.0,
                                   radialAcceleration=-250.0, particleLifespan=0.7, particleLifespanVariance=0.25,
                                   startParticleSize=34.0, startParticleSizeVariance=10.0, finishParticleSize=6.0,
                                   sourcePositionVariancex=10.0, sourcePositionVariancey=10.0,
                                   rotationStartVariance=180.0, rotationEndVariance=360.0,
                                   **colours((1.0, 0.9, 0.3, 1.0), (1.0, 0.35, 0.1, 0.0), (0.0, 0.1, 0.2, 0.0))),
                              "particle_star.png", ADDITIVE),
    # soft white puffs that swell and fade
    "clean.plist": (dict(BASE, maxParticles=120, duration=0.25, speed=70.0, speedVariance=30.0, gravityy=20.0,
                         particleLifespan=0.9, particleLifespanVariance=0.2, startParticleSize=30.0,
                         startParticleSizeVariance=10.0, finishParticleSize=80.0, finishParticleSizeVariance=10.0,
                         sourcePositionVariancex=20.0, sourcePositionVariancey=12.0,
                         **colours((1, 1, 1, 0.85), (0.8, 0.95, 1.0, 0.0))),
                    "particle_puff.png", NORMAL),
}

INTEGER_KEYS = {"maxParticles", "emitterType", "blendFuncSource", "blendFuncDestination"}


def number(v):
    s = "%.4f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def plist_bytes(name):
    values, texture, blend = EFFECTS[name]
    values = dict(values, blendFuncSource=blend[0], blendFuncDestination=blend[1])
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
             '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', "<dict>"]
    entries = dict((k, v) for k, v in values.items())
    entries["textureFileName"] = texture
    for key in sorted(entries):
        v = entries[key]
        lines.append("\t<key>%s</key>" % key)
        if key == "textureFileName":
            lines.append("\t<string>%s</string>" % v)
        elif key in INTEGER_KEYS:
            lines.append("\t<integer>%d</integer>" % int(v))
        else:
            lines.append("\t<real>%s</real>" % number(v))
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines).encode("utf-8")


# ------------------------------------------------------------------ textures
def soft_dot(size, falloff=2.0):
    im = Image.new("RGBA", (size, size))
    c = (size - 1) / 2
    px = im.load()
    for y in range(size):
        for x in range(size):
            r = math.hypot(x - c, y - c) / (size / 2)
            a = max(0.0, 1.0 - r) ** falloff
            px[x, y] = (255, 255, 255, int(round(255 * a)))
    return im


def spark_texture(size=32):
    """A four-pointed twinkle: a white core that takes the particle's colour, a dark rim around it
    (a darker shade of the same colour once tinted) and a soft edge."""
    im = Image.new("RGBA", (size, size))
    c = (size - 1) / 2
    px = im.load()
    for y in range(size):
        for x in range(size):
            dx, dy = abs(x - c) / (size / 2), abs(y - c) / (size / 2)
            r = (dx ** 0.62 + dy ** 0.62) ** (1 / 0.62)  # pinched towards the axes: four points
            a = max(0.0, min(1.0, (0.95 - r) / 0.15))
            light = 1.0 - 0.72 * max(0.0, min(1.0, (r - 0.45) / 0.35))
            v = int(round(255 * light))
            px[x, y] = (v, v, v, int(round(255 * a)))
    return im


def star_texture():
    im = soft_dot(32, 3.0)
    px = im.load()
    for y in range(32):
        for x in range(32):
            dx, dy = abs(x - 15.5), abs(y - 15.5)
            ray = max(0.0, 1 - dx / 16) * max(0.0, 1 - dy / 2.2) + max(0.0, 1 - dy / 16) * max(0.0, 1 - dx / 2.2)
            a = min(255, px[x, y][3] + int(255 * min(1.0, ray)))
            px[x, y] = (255, 255, 255, a)
    return im


def puff_texture():
    im = Image.new("RGBA", (48, 48), (255, 255, 255, 0))
    for cx, cy, r in ((18, 26, 12), (30, 26, 12), (24, 18, 12), (24, 30, 10)):
        dot = soft_dot(2 * r + 8, 1.2)
        im.alpha_composite(dot, (cx - r - 4, cy - r - 4))
    return im


def coin_texture():
    from draw import Pic
    import art_street
    pic = Pic(24, 24)
    art_street.coin_art(pic.pen, 0, 0, 11)
    return pic.finish()


def pictures():
    yield "particle_spark.png", spark_texture, ()
    yield "particle_star.png", star_texture, ()
    yield "particle_puff.png", puff_texture, ()
    yield "particle_coin.png", coin_texture, ()


def texture_names():
    return sorted(set(t for _, t, _ in EFFECTS.values()))
