"""Principal axes of an anisotropic displacement tensor after a symmetry
operation, by numpy's eigen-decomposition.

usage: ellipsoid_oracle.py a b c alpha beta gamma U11 U22 U33 U12 U13 U23 R11 R12 ... R33
prints the root-mean-square displacements (ascending) and, per line, the
matching unit eigenvector in the Cartesian frame with a along x and b in the
x-y plane."""
import sys

import numpy as np

v = [float(t) for t in sys.argv[1:]]
a, b, c = v[0:3]
al, be, ga = np.radians(v[3:6])
U = np.array([[v[6], v[9], v[10]], [v[9], v[7], v[11]], [v[10], v[11], v[8]]])
R = np.array(v[12:21]).reshape(3, 3)
# direct cell vectors as columns
cos_as = (np.cos(be) * np.cos(ga) - np.cos(al)) / (np.sin(be) * np.sin(ga))
A = np.array([[a, b * np.cos(ga), c * np.cos(be)],
              [0.0, b * np.sin(ga), -c * np.sin(be) * cos_as],
              [0.0, 0.0, c * np.sin(be) * np.sqrt(1.0 - cos_as ** 2)]])
recip = np.linalg.inv(A).T  # columns a*, b*, c*
N = np.diag(np.linalg.norm(recip, axis=0))
U_frac = N @ U @ N                 # dimensionless tensor on the direct axes
U_cart = A @ R @ U_frac @ R.T @ A.T
w, vec = np.linalg.eigh(U_cart)
print(" ".join("%.8f" % np.sqrt(x) for x in w))
for k in range(3):
    print(" ".join("%.8f" % x for x in vec[:, k]))
