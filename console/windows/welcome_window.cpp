// welcome window definition
