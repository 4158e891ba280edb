"""Solves constraint systems with kiwisolver, as the reference for layout_tests.

Usage: kiwi_oracle.py SYSTEMS_FILE

The file holds systems one after another:

    system <variable count>
    c <relation> <strength> <constant> <term count> {<variable> <coefficient>}
    e <variable> <strength> <suggested value>
    end

where a relation is <=, == or >=, a strength is a number or "required", and
variables are numbered from 0. Each constraint reads
`constant + sum(coefficient * variable) <relation> 0`. For every system one
line goes to standard output: "values" and the variables' values, or "error"
and the reason kiwi gave.
"""

import sys

try:
    import kiwisolver
except ImportError:
    sys.stderr.write(
        "kiwi_oracle.py: the kiwisolver module is missing from %s; "
        "run scripts/setup (it installs python3-kiwisolver)\n" % sys.executable)
    sys.exit(3)


def strength(text):
    return "required" if text == "required" else float(text)


def solve(count, constraints, edits):
    variables = [kiwisolver.Variable("v%d" % i) for i in range(count)]
    solver = kiwisolver.Solver()
    for relation, power, constant, terms in constraints:
        expression = constant + sum(c * variables[i] for i, c in terms)
        if relation == "<=":
            constraint = expression <= 0
        elif relation == ">=":
            constraint = expression >= 0
        else:
            constraint = expression == 0
        solver.addConstraint(constraint | strength(power))
    for index, power, value in edits:
        solver.addEditVariable(variables[index], strength(power))
        solver.suggestValue(variables[index], value)
    solver.updateVariables()
    return [v.value() for v in variables]


def main(path):
    out = []
    count, constraints, edits = 0, [], []
    with open(path) as systems:
        for line in systems:
            words = line.split()
            if not words:
                continue
            if words[0] == "system":
                count, constraints, edits = int(words[1]), [], []
            elif words[0] == "c":
                n = int(words[4])
                numbers = words[5:5 + 2 * n]
                terms = [(int(numbers[2 * k]), float(numbers[2 * k + 1])) for k in range(n)]
                constraints.append((words[1], words[2], float(words[3]), terms))
            elif words[0] == "e":
                edits.append((int(words[1]), words[2], float(words[3])))
            elif words[0] == "end":
                try:
                    values = solve(count, constraints, edits)
                    out.append("values " + " ".join(repr(v) for v in values))
                except Exception as error:  # kiwi's own exceptions have no common base
                    out.append("error %s" % type(error).__name__)
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
