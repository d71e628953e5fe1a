#pragma once

// The kit's value mappings, shared by the parameter texts and the controls.
// Single precision, like the parameter values they map.
namespace verdel
{
// exp (ln min + (ln max - ln min) * v)
float normalisedToLog (float v, float min, float max) noexcept;

// The inverse of normalisedToLog, not clamped; 0 for x <= 0.
float logToNormalised (float x, float min, float max) noexcept;

float lerp (float v, float a, float b) noexcept;

double mapRange (double sourceMin, double sourceMax, double targetMin, double targetMax, double x) noexcept;
float mapRange (float sourceMin, float sourceMax, float targetMin, float targetMax, float x) noexcept;
} // namespace verdel
