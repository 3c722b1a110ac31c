// The one test of a cell's shape that both viewers make after every read:
// lengths finite and positive, angles strictly between 0 and 180 degrees,
// and a finite positive volume.
#pragma once

#include <string>

// Why the six cell parameters (lengths in Å, angles in degrees) describe no
// cell with a shape, naming the values; empty when they describe one.
//
// The volume test is made in the precision the viewers keep a cell in:
// the volume factor sqrt(1 - cos²α - cos²β - cos²γ + 2 cosα cosβ cosγ) must
// exceed 1e-6 (angles that close the cell flat fail it), and V², the
// determinant of the metric from which distances, the reciprocal cell and
// the drawing's scale are computed, must be a finite, normal
// single-precision number: a length of 1e30 Å (V² of 1e63) or of 1e-30 Å
// gives a cell that neither viewer can measure or draw.
std::string cell_shape_fault(double a, double b, double c, double alpha, double beta, double gamma);
