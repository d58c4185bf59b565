export { highlightParts, matchScore, matchesAll, rankMatches, searchTokens, type Match, type TextPart } from './match.ts';
export { HighlightedName } from './HighlightedName.tsx';
